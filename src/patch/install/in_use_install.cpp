#include "patch/install/in_use_install.h"

#include <filesystem>
#include <system_error>

#include "patch/install/pending_launcher.h"
#include "patch/paths/patch_paths.h"
#include "platform/durable_file.h"
#include "platform/file_system.h"
#include "platform/folders.h"

namespace install {
namespace {

using platform::ReplaceResult;

std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name no earlier aside file of this one holds: a game left running
// through two patches leaves two.
std::string FreeAsideName(const std::string& aside_folder, const std::string& name) {
  for (int n = 1;; ++n) {
    std::string candidate = aside_folder + std::to_string(n) + "." + name;
    if (!patchfs::Exists(candidate)) return candidate;
  }
}

}  // namespace

InUseResult InstallOverInUse(const std::string& from, const std::string& to, bool is_launcher,
                             const std::string& aside_folder) {
  if (is_launcher)
    return platform::MoveFileOver(from, PendingLauncherPath(to)) == ReplaceResult::kOk ? InUseResult::kPendingLauncher
                                                                                        : InUseResult::kFailed;
  // A folder in the file's way is no program's running file: it stays, and
  // the file does not get in.
  std::error_code ignored;
  if (std::filesystem::is_directory(platform::NativePath(to), ignored)) return InUseResult::kFailed;
  patchfs::CreateFolder(aside_folder.substr(0, aside_folder.size() - 1));
  const std::string aside = FreeAsideName(aside_folder, BaseName(to));
  if (platform::MoveFileOver(to, aside) != ReplaceResult::kOk) return InUseResult::kFailed;
  if (platform::MoveFileOver(from, to) == ReplaceResult::kOk) return InUseResult::kInstalled;
  platform::MoveFileOver(aside, to);
  return InUseResult::kFailed;
}

}  // namespace install
