/*
 * Binds C++ objects to existing windows by storing the object's pointer as a window property and
 * replacing the window's procedure. Each message then arrives at one static procedure, which finds
 * the object through that property, offers it the message and passes on what it declines to the
 * saved procedure. Binding ends by an explicit call, on destruction of the object, or at
 * WM_NCDESTROY.
 */
#include "ui/framework/wnd.h"

#include "ui/framework/win_app.h"

namespace {
constexpr char kObjectProperty[] = "Tolmark.CWnd";
}

CWnd::~CWnd() { UnsubclassWindow(); }

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  return static_cast<CWnd*>(::GetPropA(hwnd, kObjectProperty));
}

bool CWnd::SubclassWindow(HWND hwnd) {
  // Object and window pair one to one: a null handle, an object already bound or a window that
  // already has an object is refused with nothing changed.
  if (!hwnd || m_hWnd || FromHandle(hwnd)) return false;
  m_hWnd = hwnd;
  PreSubclassWindow();
  ::SetPropA(hwnd, kObjectProperty, this);
  // The property must be set by now, since WndProc finds the object by it and would otherwise fall
  // back to DefWindowProcA.
  m_oldProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WndProc)));
  return true;
}

bool CWnd::SubclassDlgItem(int id, const CWnd& parent) {
  return SubclassWindow(::GetDlgItem(parent.GetSafeHwnd(), id));
}

void CWnd::UnsubclassWindow() {
  if (!m_hWnd) return;
  if (m_oldProc) ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldProc));
  ::RemovePropA(m_hWnd, kObjectProperty);
  m_hWnd = nullptr;
  m_oldProc = nullptr;
}

bool CWnd::PreTranslateMessage(MSG*) { return false; }
void CWnd::DrawItem(DRAWITEMSTRUCT*) {}
void CWnd::MeasureItem(MEASUREITEMSTRUCT*) {}

void CWnd::MoveWindow(int x, int y, int width, int height) const {
  ::MoveWindow(m_hWnd, x, y, width, height, TRUE);
}

std::string CWnd::GetWindowText() const {
  int length = ::GetWindowTextLengthA(m_hWnd);
  // One byte more than the length leaves room for the terminating zero, which the resize below
  // drops again.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int copied = ::GetWindowTextA(m_hWnd, text.data(), length + 1);
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

RECT CWnd::GetClientRect() const {
  RECT rect{};
  ::GetClientRect(m_hWnd, &rect);
  return rect;
}

bool CWnd::OnMessage(UINT msg, WPARAM, LPARAM lp, LRESULT& result) {
  if (msg == WM_DRAWITEM) {
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
    // For a menu, hwndItem holds a menu handle rather than a window, so it must not be looked up.
    if (CWnd* child = item->CtlType == ODT_MENU ? nullptr : FromHandle(item->hwndItem)) {
      child->DrawItem(item);
      result = TRUE;
      return true;
    }
  } else if (msg == WM_MEASUREITEM) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
    // MEASUREITEMSTRUCT carries no window handle, so the child is found by its control id.
    if (CWnd* child = item->CtlType == ODT_MENU ? nullptr : FromHandle(::GetDlgItem(m_hWnd, item->CtlID))) {
      child->MeasureItem(item);
      result = TRUE;
      return true;
    }
  }
  return false;
}

LRESULT CWnd::Default(UINT msg, WPARAM wp, LPARAM lp) const {
  if (m_oldProc) return ::CallWindowProcA(m_oldProc, m_hWnd, msg, wp, lp);
  return ::DefWindowProcA(m_hWnd, msg, wp, lp);
}

// A handler may delete its own object (the main window's close handler ends
// the application), so nothing here touches `self` after the handler ran.
LRESULT CALLBACK CWnd::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  CWnd* self = FromHandle(hwnd);
  if (!self) return ::DefWindowProcA(hwnd, msg, wp, lp);
  // Kept in a local because UnsubclassWindow clears the member and a handler may delete the
  // object.
  WNDPROC old = self->m_oldProc;
  if (msg == WM_NCDESTROY) {
    self->UnsubclassWindow();
    LRESULT result = ::CallWindowProcA(old, hwnd, msg, wp, lp);
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == self) ::PostQuitMessage(0);
    return result;
  }
  LRESULT result = 0;
  if (self->OnMessage(msg, wp, lp, result)) return result;
  return ::CallWindowProcA(old, hwnd, msg, wp, lp);
}

bool WalkPreTranslateTree(MSG* msg) {
  for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetAncestor(hwnd, GA_PARENT)) {
    if (CWnd* wnd = CWnd::FromHandle(hwnd); wnd && wnd->PreTranslateMessage(msg)) return true;
    // Tested after the offer, so the top-level window gets its turn before the walk ends.
    if (!(::GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD)) break;
  }
  return false;
}
