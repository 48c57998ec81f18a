#include "app/launcher_update.h"

#include <chrono>
#include <thread>

#include "patch/install/pending_launcher.h"
#include "platform/durable_file.h"
#include "platform/file_system.h"
#include "platform/own_program.h"

namespace app {
namespace {

constexpr unsigned kPollMs = 100;

// The old launcher's file can be replaced once its process has ended; the
// rename of this process's own file is allowed while it runs.
bool TakeLauncherName(const std::string& pending, const std::string& launcher, unsigned wait_ms) {
  for (unsigned waited = 0;; waited += kPollMs) {
    if (platform::MoveFileOver(pending, launcher) == platform::ReplaceResult::kOk) return true;
    if (waited >= wait_ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
}

}  // namespace

LauncherStart BeginLauncherRun(const std::string& program_path, unsigned wait_ms) {
  LauncherStart start;
  start.program_path = program_path;
  if (program_path.empty()) return start;
  std::string launcher;
  if (install::IsPendingLauncher(program_path, &launcher)) {
    // Should the name stay taken, this launcher still goes on: it is the
    // newer one, and the next start of the old one hands over again.
    if (TakeLauncherName(program_path, launcher, wait_ms)) platform::NoteRunningProgramMoved(launcher);
    start.program_path = launcher;
    return start;
  }
  const std::string pending = install::PendingLauncherPath(program_path);
  if (patchfs::Exists(pending) && platform::StartWithOwnArguments(pending)) start.go_on = false;
  return start;
}

}  // namespace app
