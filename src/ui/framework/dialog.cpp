/*
 * Runs template dialogs, modeless through Create or modal through DoModal. Create hands the object
 * to DialogProc through a thread-local slot, and the first message binds it to the window. DoModal
 * then pumps messages until EndDialog raises a flag.
 */
#include "ui/framework/dialog.h"

#include <utility>

#include "ui/framework/win_app.h"

namespace {
// The dialog being created on this thread, bound at its first message.
thread_local CDialog* t_creating = nullptr;
}

CDialog::~CDialog() {
  if (m_hWnd) ::DestroyWindow(m_hWnd);
}

bool CDialog::Create(HWND parent) {
  // Set before the call because messages arrive during creation, and cleared after it so that a
  // failed creation leaves no stale pointer.
  t_creating = this;
  HWND hwnd = ::CreateDialogParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_templateId), parent,
                                   &CDialog::DialogProc, 0);
  t_creating = nullptr;
  return hwnd != nullptr;
}

INT_PTR CDialog::DoModal(HWND parent) {
  // Reset before Create, since OnInitDialog may already call EndDialog; the window is then neither
  // shown nor pumped.
  m_modalEnded = false;
  m_modalResult = IDCANCEL;
  // An owner that was already disabled stays disabled afterwards.
  bool ownerWasEnabled = parent && ::IsWindowEnabled(parent);
  if (ownerWasEnabled) ::EnableWindow(parent, FALSE);
  if (!Create(parent)) {
    if (ownerWasEnabled) ::EnableWindow(parent, TRUE);
    return -1;
  }
  if (!m_modalEnded) ShowWindow(SW_SHOW);
  MSG msg;
  while (!m_modalEnded) {
    BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the outer loop
      break;
    }
    if (!WalkPreTranslateTree(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  // The owner is enabled before the dialog is destroyed; otherwise Windows could activate another
  // program's window.
  if (ownerWasEnabled) ::EnableWindow(parent, TRUE);
  if (parent) ::SetActiveWindow(parent);
  DestroyWindow();
  return m_modalResult;
}

void CDialog::EndDialog(int result) {
  m_modalResult = result;
  m_modalEnded = true;
}

void CDialog::DestroyWindow() {
  if (m_hWnd) ::DestroyWindow(m_hWnd);
}

bool CDialog::PreTranslateMessage(MSG* msg) {
  return m_hWnd && ::IsDialogMessageA(m_hWnd, msg);
}

BOOL CDialog::OnInitDialog() {
  DoDataExchange();
  return TRUE;
}

bool CDialog::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  // IsDialogMessageA turns Enter and Escape into such commands with a high word of 0, which equals
  // BN_CLICKED.
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    if (LOWORD(wp) == IDOK) OnOK();
    else OnCancel();
    result = 0;
    return true;
  }
  return CWnd::OnMessage(msg, wp, lp, result);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  auto* self = static_cast<CDialog*>(FromHandle(hwnd));
  if (!self && t_creating) {
    // Emptying the slot lets OnInitDialog create another dialog without a mix-up.
    self = std::exchange(t_creating, nullptr);
    self->SubclassWindow(hwnd);
  }
  if (msg == WM_INITDIALOG && self) return self->OnInitDialog();
  return FALSE;
}
