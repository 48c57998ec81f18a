// The window object of our framework: a C++ object bound to one window
// handle by subclassing, with messages dispatched to a virtual handler.
#pragma once

#include <windows.h>

#include <string>

class CWnd {
 public:
  CWnd() = default;
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND GetSafeHwnd() const { return m_hWnd; }
  // The object bound to a window, or nullptr for windows that are not ours.
  static CWnd* FromHandle(HWND hwnd);

  // Binds this object to an existing window (a template control, a dialog).
  bool SubclassWindow(HWND hwnd);
  bool SubclassDlgItem(int id, const CWnd& parent);
  void UnsubclassWindow();

  // Called by the message loop for messages aimed at this window or a child
  // of it; true means the message has been handled and is not dispatched.
  virtual bool PreTranslateMessage(MSG* msg);
  // Owner-draw notifications reflected from the parent.
  virtual void DrawItem(DRAWITEMSTRUCT* item);
  virtual void MeasureItem(MEASUREITEMSTRUCT* item);

  void ShowWindow(int command) const { ::ShowWindow(m_hWnd, command); }
  void EnableWindow(bool enable) const { ::EnableWindow(m_hWnd, enable ? TRUE : FALSE); }
  void MoveWindow(int x, int y, int width, int height) const;
  void Invalidate(bool erase = true) const { ::InvalidateRect(m_hWnd, nullptr, erase ? TRUE : FALSE); }
  void SetWindowText(const char* text) const { ::SetWindowTextA(m_hWnd, text); }
  std::string GetWindowText() const;
  RECT GetClientRect() const;
  HFONT GetFont() const { return reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)); }
  LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageA(m_hWnd, msg, wp, lp); }

 protected:
  // Gives the derived class the message first; true when handled, with the
  // result in `result`. The base reflects owner-draw notifications.
  virtual bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  // Runs just before the window is bound (e.g. to change its style).
  virtual void PreSubclassWindow() {}
  // The window's own handling of a message (its class procedure).
  LRESULT Default(UINT msg, WPARAM wp, LPARAM lp) const;

  HWND m_hWnd = nullptr;

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  WNDPROC m_oldProc = nullptr;
};

// Walks from the message's window up to its top-level window, offering the
// message to every bound object; true when one of them handled it.
bool WalkPreTranslateTree(MSG* msg);
