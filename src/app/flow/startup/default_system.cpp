#include "app/flow/startup/default_system.h"

#include <chrono>
#include <thread>

#include "app/install_registry.h"
#include "app/local_files.h"
#include "platform/current_folder.h"
#include "platform/named_mutex.h"
#include "platform/own_program.h"
#include "platform/shell.h"

namespace flow {

DefaultSystem::DefaultSystem(std::string program_path, std::string command_line, std::string application_name)
    : program_path_(std::move(program_path)),
      command_line_(std::move(command_line)),
      application_name_(std::move(application_name)) {}

std::string DefaultSystem::CurrentFolder() { return platform::CurrentFolder(); }

bool DefaultSystem::SetCurrentFolder(const std::string& folder) { return platform::SetCurrentFolder(folder); }

bool DefaultSystem::NamedMutexExisted(const std::string& name) { return platform::NamedMutexExisted(name); }

std::uint32_t DefaultSystem::TickCount() {
  auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count());
}

void DefaultSystem::Sleep(unsigned milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void DefaultSystem::OpenPage(const std::string& address) { platform::ShellOpen(address); }

void DefaultSystem::RecordInstallFolder(const SelectedService& service, std::uint32_t sv_setting) {
  app::RecordInstallFolder(service, sv_setting);
}

int DefaultSystem::RewriteServiceFile(SelectedService& service, const std::string& install_folder,
                                      bool admin_options_active) {
  return app::RewriteServiceFile(service, install_folder, admin_options_active);
}

bool DefaultSystem::StartGameClient(SelectedService& service, const LaunchRequest& request) {
  return app::LaunchGameClient(service, request);
}

bool DefaultSystem::StartLauncher(const std::string& program) { return platform::StartWithOwnArguments(program); }

}  // namespace flow
