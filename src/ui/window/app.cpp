#include "ui/window/app.h"

#include "app/flow/startup/command_line_key.h"
#include "app/flow/startup/repair_word.h"
#include "app/launcher_update.h"

CZeruVoroz_TolmarkApp::~CZeruVoroz_TolmarkApp() { DestroyMainDialog(); }

namespace {

std::string& StartedProgramPath() {
  static std::string path;
  return path;
}

std::string ModulePath() {
  char path[MAX_PATH] = {};
  DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return length < MAX_PATH ? std::string(path, length) : std::string();
}

}  // namespace

BOOL CZeruVoroz_TolmarkApp::InitInstance() {
  // Before the one-window rule: a new launcher started by the old one waits
  // here for the old one's end, window and all.
  app::LauncherStart start = app::BeginLauncherRun(ModulePath());
  if (!start.go_on) return FALSE;
  StartedProgramPath() = start.program_path;
  // "/repair" leaves the command line before anything reads it: the key
  // check and the copy the game client gets see the line without it.
  bool repair = TakeRepairWord();
  EnableControlContainer();
  // A second copy ends silently while the first one's window exists.
  if (::FindWindowA(nullptr, kWindowTitle)) return FALSE;
  DestroyMainDialog();
  m_mainDialog = std::make_unique<CZeruVoroz_TolmarkDlg>();
  m_pMainWnd = m_mainDialog.get();
  m_mainDialog->SetClosedHandler([this] { ExitInstance(); });
  m_messageBoxes = std::make_unique<MainWindowMessageBoxes>(*m_mainDialog);
  platform::SetMessageBoxSink(m_messageBoxes.get());
  m_session = std::make_unique<LauncherSession>(*m_mainDialog, ProgramPath(), m_lpCmdLine, ApplicationName());
  if (repair) m_session->RequestRepair();
  if (!m_mainDialog->Create(nullptr)) {
    DestroyMainDialog();
    return FALSE;
  }
  m_mainDialog->ShowWindow(SW_SHOW);
  return TRUE;
}

void CZeruVoroz_TolmarkApp::DestroyMainDialog() {
  m_session.reset();
  // The sink is unregistered before its object is freed, so no message box call can reach a
  // deleted sink.
  if (m_messageBoxes) platform::SetMessageBoxSink(nullptr);
  m_messageBoxes.reset();
  if (m_pMainWnd == m_mainDialog.get()) m_pMainWnd = nullptr;
  m_mainDialog.reset();
}

int CZeruVoroz_TolmarkApp::ExitInstance() {
  DestroyMainDialog();
  return CWinApp::ExitInstance();
}

bool CZeruVoroz_TolmarkApp::TakeRepairWord() {
  m_keyWords = m_lpCmdLine ? m_lpCmdLine : "";
  bool taken = flow::TakeRepairWord(m_keyWords);
  m_lpCmdLine = m_keyWords.c_str();
  return taken;
}

int CZeruVoroz_TolmarkApp::CheckCommandLineKey() {
  return flow::CheckCommandLineKey(m_lpCmdLine ? m_lpCmdLine : "", m_commandLine, [](const char* text) {
    platform::ShowMessageBox(text, ApplicationName().c_str(), platform::kMbOk);
  });
}

std::string ProgramPath() { return StartedProgramPath().empty() ? ModulePath() : StartedProgramPath(); }

std::string ApplicationName() {
  std::string name = ProgramPath();
  size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}
