/*
 * Starts the program and runs its main message loop. A CWinApp object must exist before
 * AfxWinMain, which finds it through g_app, fills it in and calls InitInstance and then Run.
 */
#include "ui/framework/win_app.h"

#include <commctrl.h>
#include <ole2.h>

#include "ui/framework/wnd.h"

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp() { g_app = this; }

CWinApp::~CWinApp() {
  // Balances the one successful OleInitialize that m_oleStarted records.
  if (m_oleStarted) ::OleUninitialize();
  if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetResourceHandle() { return ::GetModuleHandleA(nullptr); }

void CWinApp::EnableControlContainer() {
  if (!m_oleStarted) m_oleStarted = SUCCEEDED(::OleInitialize(nullptr));
}

bool AfxPumpMessage(MSG& msg) {
  // GetMessageA returns 0 for WM_QUIT and -1 on error; both end the loop.
  if (::GetMessageA(&msg, nullptr, 0, 0) <= 0) return false;
  if (!WalkPreTranslateTree(&msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return true;
}

int CWinApp::Run() {
  MSG msg{};
  while (AfxPumpMessage(msg)) {
  }
  // After WM_QUIT, wParam holds the code given to PostQuitMessage.
  m_exitCode = static_cast<int>(msg.wParam);
  return ExitInstance();
}

int AfxWinMain(HINSTANCE instance, const char* commandLine) {
  CWinApp* app = AfxGetApp();
  if (!app) return 1;
  app->m_hInstance = instance;
  app->m_lpCmdLine = commandLine ? commandLine : "";
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  if (!app->InitInstance()) {
    app->ExitInstance();
    return 1;  // a refused start is not a clean exit
  }
  return app->Run();
}
