// Dialogs made from resource templates, modeless or modal. The dialog
// window is bound to its object while it is being created, so every message
// after the first goes through OnMessage.
#pragma once

#include "ui/framework/wnd.h"

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId) : m_templateId(templateId) {}
  ~CDialog() override;

  // Modeless: creates the window (runs OnInitDialog) and returns.
  bool Create(HWND parent);
  // Modal: runs its own message loop until EndDialog; returns its result,
  // or -1 when the window could not be made.
  INT_PTR DoModal(HWND parent);
  void EndDialog(int result);
  virtual void DestroyWindow();

  bool PreTranslateMessage(MSG* msg) override;

 protected:
  // Binds template controls to control objects (data exchange).
  virtual void DoDataExchange() {}
  virtual BOOL OnInitDialog();
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  UINT m_templateId;
  bool m_modalEnded = false;
  int m_modalResult = IDCANCEL;
};

// Control binding, the way data exchange names it.
inline bool DDX_Control(const CWnd& dialog, int id, CWnd& control) {
  return control.GetSafeHwnd() || control.SubclassDlgItem(id, dialog);
}
