// One run of the launcher in the main window: the flow wired to the window
// (view), the real system and the settings store, plus the window events
// that drive it: the startup, the buttons, the close message and WM_CLOSE.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "app/flow/run/runtime.h"
#include "app/flow/startup/default_system.h"
#include "ui/session/window_view.h"
#include "ui/window/main_dialog.h"

class LauncherSession {
 public:
  LauncherSession(CZeruVoroz_TolmarkDlg& window, std::string programPath, std::string commandLine,
                  std::string applicationName);
  ~LauncherSession();
  LauncherSession(const LauncherSession&) = delete;
  LauncherSession& operator=(const LauncherSession&) = delete;

  // The text the flow stored from the command line (the game gets it for some services).
  const std::string& CommandLineCopy() { return m_runtime->launcher().context().command_line_copy; }
  // The run repairs instead of patching ("/repair" on the command line).
  void RequestRepair() { m_runtime->launcher().context().repair_requested = true; }

 private:
  // Window handlers run the flow inside this guard; a close that arrives
  // meanwhile (from a nested message loop, e.g. of a message box) waits
  // until the handler has returned.
  class Busy;
  void Attach();
  void OnStartup();
  void OnButton(int id);
  void OnRepairMenu();
  bool RepairAvailable();
  void OnLimitMenu();
  bool LimitAvailable() const;
  void OpenWebPage(int id);
  void OnCloseMessage(WPARAM wp);
  bool MayClose();
  void EndOpenQuestions() const;

  CZeruVoroz_TolmarkDlg& m_window;
  WindowLauncherView m_view;
  flow::DefaultSystem m_system;
  std::unique_ptr<flow::LauncherRuntime> m_runtime;
  bool m_startupRan = false;
  int m_busy = 0;
  bool m_closePending = false;
};
