#include "app/game_launch.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/launch_ticket.h"
#include "app/local_files.h"
#include "platform/current_folder.h"
#include "platform/durable_file.h"
#include "platform/folders.h"
#include "platform/os_version.h"
#include "platform/shell.h"

namespace app {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool CanRead(const char* name) { return File(std::fopen(name, "rb")) != nullptr; }

// The new client goes in whole or not at all: a kill during the copy
// leaves the old client and the pending one for the next start.
bool CopyOver(const char* from, const char* to) { return platform::CopyFileDurably(from, to); }

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

bool PassesCommandLineOn(std::int32_t nation, std::int32_t type) {
  bool nation_ok = nation == 82 || nation == 886;
  bool type_ok = type == 1001 || type == 101 || type == 103;
  return nation_ok && type_ok;
}

}  // namespace

bool FinishClientReplacement() {
  if (!CanRead(kPendingMarkerFile) || !CanRead(kPendingClientFile)) return false;
  bool copied = CopyOver(kPendingClientFile, kClientFile);
  Pause();
  // Without a good copy the pending client is the only one left: keep it and
  // its marker, so that the next start tries again.
  if (!copied) return true;
  std::error_code ignored;
  std::filesystem::remove(kPendingClientFile, ignored);
  Pause();
  std::filesystem::remove(kPendingMarkerFile, ignored);
  Pause();
  return true;
}

std::string ClientParameters(const std::string& ticket, std::int32_t nation, std::int32_t service_type,
                             const std::string& command_line_copy) {
  std::string text = " -AX:" + ticket;
  if (PassesCommandLineOn(nation, service_type)) text += "\t" + command_line_copy;
  if (text.size() > kMaxClientParameters) text.resize(kMaxClientParameters);
  return text;
}

std::string LaunchVerb(int os_major_version) { return os_major_version == 6 ? "runas" : ""; }

bool LaunchGameClient(SelectedService& service, const GameLaunch& launch) {
  platform::SetCurrentFolder(launch.install_folder);
  std::string client = launch.install_folder + kClientFile;
  FinishClientReplacement();
  if (service.HasRegionChoice()) RewriteServiceFile(service, launch.install_folder, launch.admin_options_active);
  char ticket[kTicketBufferSize];
  if (!BuildLaunchTicket(ticket)) return false;
  std::string parameters = ClientParameters(ticket, service.nation, service.service_type, launch.command_line_copy);
  bool started = platform::ShellStart(LaunchVerb(platform::OsMajorVersion()), client, parameters);
  std::this_thread::yield();
  return started;
}

}  // namespace app
