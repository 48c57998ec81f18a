// What the launcher's flow needs from the system: process facts, folders,
// the named mutex, time, the shell, the registry, the game client's start
// and the service file. The Windows program and tolmark-launch use the real
// one (default_system.h); tests use a recorder.
#pragma once

#include <cstdint>
#include <string>

#include "app/game_launch.h"
#include "app/selected_service.h"

namespace flow {

using app::SelectedService;

// Everything the game client's start needs to know about this run.
using LaunchRequest = app::GameLaunch;

class LauncherSystem {
 public:
  virtual ~LauncherSystem() = default;

  // Full path of the program file, and the text after its name on the command line.
  virtual std::string ProgramPath() = 0;
  virtual std::string CommandLine() = 0;
  // Short name used as the caption of the framework's plain message boxes.
  virtual std::string ApplicationName() = 0;

  virtual std::string CurrentFolder() = 0;
  virtual bool SetCurrentFolder(const std::string& folder) = 0;

  // Creates the named mutex with initial ownership, notes whether it
  // existed already, releases and closes it at once. True when another
  // process held it (it existed before).
  virtual bool NamedMutexExisted(const std::string& name) = 0;

  virtual std::uint32_t TickCount() = 0;
  virtual void Sleep(unsigned milliseconds) = 0;

  // Opens an address with the shell verb "open" in a normal window.
  virtual void OpenPage(const std::string& address) = 0;
  // Records the install folder (the current directory) in the registry.
  virtual void RecordInstallFolder(const SelectedService& service, std::uint32_t sv_setting) = 0;
  // Rewrites "Online\ntn.con" from the selected service; 1 written, 0 skipped or failed.
  virtual int RewriteServiceFile(SelectedService& service, const std::string& install_folder,
                                 bool admin_options_active) = 0;
  // Starts the game client with its launch ticket (pending replacement
  // first). No message is shown; false when it could not be started, so
  // that the run's outcome tells it apart from a started client.
  virtual bool StartGameClient(SelectedService& service, const LaunchRequest& request) = 0;
  // Starts a new launcher with this run's own command line, in the current
  // folder, without waiting for it; false when it could not be started.
  virtual bool StartLauncher(const std::string& program) = 0;
};

}  // namespace flow
