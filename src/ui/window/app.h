// The launcher's application object: the single-instance rule, the main
// window's creation and end, and the command-line launch key.
#pragma once

#include <memory>
#include <string>

#include "platform/message_box.h"
#include "ui/framework/win_app.h"
#include "ui/session/flow_session.h"
#include "ui/window/main_dialog.h"

// Message boxes of the whole launcher, owned by the main window.
class MainWindowMessageBoxes : public platform::MessageBoxSink {
 public:
  explicit MainWindowMessageBoxes(CZeruVoroz_TolmarkDlg& window) : m_window(window) {}
  int Show(const char* text, const char* caption, unsigned flags) override {
    return m_window.ShowOwnedMessageBox(text, caption, flags);
  }

 private:
  CZeruVoroz_TolmarkDlg& m_window;
};

class CZeruVoroz_TolmarkApp : public CWinApp {
 public:
  static constexpr char kWindowTitle[] = "Tolmark Patch";

  CZeruVoroz_TolmarkApp() = default;
  ~CZeruVoroz_TolmarkApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // 1 when the command line holds a key (two tokens separated by tabs or
  // line feeds); 0 without a message for an empty command line, 0 after
  // "Key is empty." otherwise.
  int CheckCommandLineKey();
  const char* CommandLineCopy() const { return m_commandLine.c_str(); }
  // Takes a "/repair" word off m_lpCmdLine (which then points at the rest);
  // true when there was one.
  bool TakeRepairWord();
  CZeruVoroz_TolmarkDlg* MainDialog() const { return m_mainDialog.get(); }

 private:
  void DestroyMainDialog();

  std::string m_commandLine;
  std::string m_keyWords;  // the command line without "/repair"
  std::unique_ptr<CZeruVoroz_TolmarkDlg> m_mainDialog;
  std::unique_ptr<MainWindowMessageBoxes> m_messageBoxes;
  // The launcher's flow in the window; it ends before the window object.
  std::unique_ptr<LauncherSession> m_session;
};

// The name message boxes without a caption of their own carry: the
// program's file name without its extension.
std::string ApplicationName();
// The program file's full path ("" when it does not fit a path buffer).
std::string ProgramPath();
