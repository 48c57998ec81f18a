// The tooltip of one skinned control: one tool over the control's client
// area. Its window is made when the first mouse message reaches the
// control rather than when the tip is set: a tooltip window is a top-level
// popup, one of the dearest things to make on some systems, and a launcher
// whose client is up to date has closed before the pointer came near most
// of its controls. Until then the text and the area wait here. Nothing
// shows differently: a tooltip shows nothing before it has been passed a
// mouse message. Used by the thread of the owner's window only.
#pragma once

#include <windows.h>

#include <string>

#include "ui/framework/tool_tip.h"

class CControlToolTip {
 public:
  explicit CControlToolTip(UINT toolId) : m_toolId(toolId) {}
  CControlToolTip(const CControlToolTip&) = delete;
  CControlToolTip& operator=(const CControlToolTip&) = delete;

  // The first call fixes the owner and the tool's area; later calls change the text.
  void Set(HWND owner, const RECT& area, const char* text);
  // Changes the text of a tip that has been set; ignored before.
  void UpdateText(const char* text);
  // The text the tip shows; empty before it has been set.
  std::string GetText() const;
  // Passes a message of the owner to the tip; the first mouse message makes its window.
  void Relay(MSG* msg);
  void Destroy() { m_window.DestroyWindow(); }
  HWND GetSafeHwnd() const { return m_window.GetSafeHwnd(); }

 private:
  void MakeWindow();

  UINT m_toolId;
  bool m_set = false;
  bool m_windowTried = false;  // a window that could not be made is not tried again
  HWND m_owner = nullptr;
  RECT m_area{};
  std::string m_text;
  CToolTipCtrl m_window;
};
