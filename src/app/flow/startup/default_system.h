// The real system for the launcher's flow: the platform seams (current
// folder, named mutex, shell, registry) and the game client's launch.
#pragma once

#include "app/flow/ports/system_port.h"

namespace flow {

class DefaultSystem : public LauncherSystem {
 public:
  // `program_path` may be empty when the program does not live in the
  // client folder (the current directory then stays as it is).
  DefaultSystem(std::string program_path, std::string command_line, std::string application_name);

  std::string ProgramPath() override { return program_path_; }
  std::string CommandLine() override { return command_line_; }
  std::string ApplicationName() override { return application_name_; }
  std::string CurrentFolder() override;
  bool SetCurrentFolder(const std::string& folder) override;
  bool NamedMutexExisted(const std::string& name) override;
  std::uint32_t TickCount() override;
  void Sleep(unsigned milliseconds) override;
  void OpenPage(const std::string& address) override;
  void RecordInstallFolder(const SelectedService& service, std::uint32_t sv_setting) override;
  int RewriteServiceFile(SelectedService& service, const std::string& install_folder,
                         bool admin_options_active) override;
  bool StartGameClient(SelectedService& service, const LaunchRequest& request) override;
  bool StartLauncher(const std::string& program) override;

 private:
  std::string program_path_;
  std::string command_line_;
  std::string application_name_;
};

}  // namespace flow
