/*
 * Wraps a native tooltip window and addresses its tools by owner window and id. Create comes
 * first; before it, the other calls do nothing or return an empty result.
 */
#include "ui/framework/tool_tip.h"

bool CToolTipCtrl::Create(HWND parent, DWORD style) {
  // A repeated call keeps the existing window and its first owner.
  if (m_hWnd) return true;
  m_owner = parent;
  m_hWnd = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  return m_hWnd != nullptr;
}

void CToolTipCtrl::DestroyWindow() {
  // Windows destroys a popup together with its owner, so the handle may already be dead here.
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
}

TTTOOLINFOA CToolTipCtrl::ToolInfo(UINT id) const {
  TTTOOLINFOA info{};
  info.cbSize = sizeof info;
  // The control finds a tool by the pair hwnd and uId, so later messages must carry the same
  // values that AddTool used.
  info.hwnd = m_owner;
  info.uId = id;
  return info;
}

int CToolTipCtrl::GetToolCount() const {
  return m_hWnd ? static_cast<int>(::SendMessageA(m_hWnd, TTM_GETTOOLCOUNT, 0, 0)) : 0;
}

bool CToolTipCtrl::AddTool(const char* text, const RECT& rect, UINT id) {
  if (!m_hWnd) return false;
  TTTOOLINFOA info = ToolInfo(id);
  // No TTF_SUBCLASS: the owner relays mouse messages itself.
  info.rect = rect;
  // The cast is needed because the field is not const; the control takes its own copy of the text.
  info.lpszText = const_cast<char*>(text);
  return ::SendMessageA(m_hWnd, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

void CToolTipCtrl::UpdateTipText(const char* text, UINT id) {
  if (!m_hWnd) return;
  TTTOOLINFOA info = ToolInfo(id);
  info.lpszText = const_cast<char*>(text);
  ::SendMessageA(m_hWnd, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

std::string CToolTipCtrl::GetText(UINT id) const {
  if (!m_hWnd) return {};
  // Zeroed so that an id the control does not know yields an empty string.
  char buffer[256] = {};
  TTTOOLINFOA info = ToolInfo(id);
  info.lpszText = buffer;
  ::SendMessageA(m_hWnd, TTM_GETTEXTA, sizeof buffer, reinterpret_cast<LPARAM>(&info));
  return buffer;
}

void CToolTipCtrl::Activate(bool active) {
  if (m_hWnd) ::SendMessageA(m_hWnd, TTM_ACTIVATE, active ? TRUE : FALSE, 0);
}

void CToolTipCtrl::RelayEvent(MSG* msg) {
  if (m_hWnd) ::SendMessageA(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}
