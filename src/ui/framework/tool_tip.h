// A tooltip window that holds tools of one owner control.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

// Owns the tooltip window and destroys it in the destructor, which is why copying is disabled: two
// objects would hold the same handle.
class CToolTipCtrl {
 public:
  CToolTipCtrl() = default;
  ~CToolTipCtrl() { DestroyWindow(); }
  CToolTipCtrl(const CToolTipCtrl&) = delete;
  CToolTipCtrl& operator=(const CToolTipCtrl&) = delete;

  bool Create(HWND parent, DWORD style);
  void DestroyWindow();
  int GetToolCount() const;
  bool AddTool(const char* text, const RECT& rect, UINT id);
  void UpdateTipText(const char* text, UINT id);
  std::string GetText(UINT id) const;
  void Activate(bool active);
  void RelayEvent(MSG* msg);
  HWND GetSafeHwnd() const { return m_hWnd; }

 private:
  TTTOOLINFOA ToolInfo(UINT id) const;
  HWND m_hWnd = nullptr;
  // The window given to Create; ToolInfo uses it as half of each tool's identity.
  HWND m_owner = nullptr;
};
