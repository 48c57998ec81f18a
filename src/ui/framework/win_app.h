// The application object: one per process, constructed before the entry
// point; it owns the main window and runs the message loop.
#pragma once

#include <windows.h>

class CWnd;

class CWinApp {
 public:
  CWinApp();
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance() { return TRUE; }
  // The exit code of the process: the value that ended the message loop.
  virtual int ExitInstance() { return m_exitCode; }
  virtual int Run();

  CWnd* m_pMainWnd = nullptr;
  HINSTANCE m_hInstance = nullptr;
  const char* m_lpCmdLine = "";

 protected:
  // Hosted controls (the embedded browser) need OLE on the window thread.
  void EnableControlContainer();

 private:
  int m_exitCode = 0;
  bool m_oleStarted = false;
};

CWinApp* AfxGetApp();
// The module that holds the resources (the program itself).
HINSTANCE AfxGetResourceHandle();
// The program's entry: initialisation, message loop, exit.
int AfxWinMain(HINSTANCE instance, const char* commandLine);
// One pass of a message loop with pre-translation; false on WM_QUIT.
bool AfxPumpMessage(MSG& msg);
