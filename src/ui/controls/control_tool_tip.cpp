/*
 * Holds a tip's owner, area and text until a mouse message is relayed, then makes the window and
 * hands them over. From then on text changes go to both m_text and the window.
 */
#include "ui/controls/control_tool_tip.h"

#include <commctrl.h>

namespace {

// The longest text the tooltip hands back (its text query's buffer holds 256 bytes).
constexpr std::size_t kMaxReadBack = 255;

bool IsMouseMessage(UINT message) {
  // Messages over the client area and over the window frame have separate number ranges.
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

}  // namespace

void CControlToolTip::Set(HWND owner, const RECT& area, const char* text) {
  if (!m_set) {
    m_owner = owner;
    m_area = area;
    m_set = true;
  }
  m_text = text ? text : "";
  if (!m_window.GetSafeHwnd()) return;
  m_window.UpdateTipText(m_text.c_str(), m_toolId);
  m_window.Activate(true);
}

void CControlToolTip::UpdateText(const char* text) {
  if (!m_set) return;
  m_text = text ? text : "";
  if (m_window.GetSafeHwnd()) m_window.UpdateTipText(m_text.c_str(), m_toolId);
}

std::string CControlToolTip::GetText() const {
  if (m_window.GetSafeHwnd()) return m_window.GetText(m_toolId);
  // Cut to the window's own limit, so a 300-byte text reads back as 255 bytes.
  return m_text.substr(0, kMaxReadBack);
}

void CControlToolTip::Relay(MSG* msg) {
  if (!m_set) return;
  if (!m_window.GetSafeHwnd() && !m_windowTried && IsMouseMessage(msg->message)) MakeWindow();
  // The message that caused the window to be made is relayed to it as well.
  m_window.RelayEvent(msg);
}

void CControlToolTip::MakeWindow() {
  m_windowTried = true;
  if (!m_window.Create(m_owner, TTS_ALWAYSTIP)) return;
  m_window.AddTool(m_text.c_str(), m_area, m_toolId);
  m_window.UpdateTipText(m_text.c_str(), m_toolId);
  m_window.Activate(true);
}
