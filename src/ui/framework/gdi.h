// Owning wrappers for GDI handles and device contexts. Every wrapper keeps
// what its release call needs (a DC from GetDC remembers its window), so no
// path leaks a handle or releases the wrong one.
#pragma once

#include <windows.h>

#include <utility>

// A GDI object (bitmap, font, brush) deleted with DeleteObject.
template <typename Handle>
class CGdiObject {
 public:
  CGdiObject() = default;
  explicit CGdiObject(Handle handle) : m_handle(handle) {}
  ~CGdiObject() { DeleteObject(); }
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  CGdiObject(CGdiObject&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
  CGdiObject& operator=(CGdiObject&& other) noexcept {
    if (this != &other) Attach(std::exchange(other.m_handle, nullptr));
    return *this;
  }

  void Attach(Handle handle) {
    DeleteObject();
    m_handle = handle;
  }
  void DeleteObject() {
    if (m_handle) ::DeleteObject(m_handle);
    m_handle = nullptr;
  }
  Handle GetSafeHandle() const { return m_handle; }
  explicit operator bool() const { return m_handle != nullptr; }

 private:
  Handle m_handle = nullptr;
};

using CBitmap = CGdiObject<HBITMAP>;
using CFont = CGdiObject<HFONT>;
using CBrush = CGdiObject<HBRUSH>;

// A device context that this object created (memory or display DC); DeleteDC.
class CDC {
 public:
  CDC() = default;
  ~CDC() { DeleteDC(); }
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  bool CreateCompatibleDC(HDC reference) {
    DeleteDC();
    m_hdc = ::CreateCompatibleDC(reference);
    return m_hdc != nullptr;
  }
  bool CreateDisplayDC() {
    DeleteDC();
    m_hdc = ::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    return m_hdc != nullptr;
  }
  void DeleteDC() {
    if (m_hdc) ::DeleteDC(m_hdc);
    m_hdc = nullptr;
  }
  HDC GetSafeHdc() const { return m_hdc; }

 private:
  HDC m_hdc = nullptr;
};

// The client-area DC of a window, released to that same window.
class CClientDC {
 public:
  explicit CClientDC(HWND hwnd) : m_hwnd(hwnd), m_hdc(::GetDC(hwnd)) {}
  ~CClientDC() {
    if (m_hdc) ::ReleaseDC(m_hwnd, m_hdc);
  }
  CClientDC(const CClientDC&) = delete;
  CClientDC& operator=(const CClientDC&) = delete;
  HDC GetSafeHdc() const { return m_hdc; }

 private:
  HWND m_hwnd;
  HDC m_hdc;
};

// BeginPaint/EndPaint around a WM_PAINT handler.
class CPaintDC {
 public:
  explicit CPaintDC(HWND hwnd) : m_hwnd(hwnd) { m_hdc = ::BeginPaint(hwnd, &m_ps); }
  ~CPaintDC() { ::EndPaint(m_hwnd, &m_ps); }
  CPaintDC(const CPaintDC&) = delete;
  CPaintDC& operator=(const CPaintDC&) = delete;
  HDC GetSafeHdc() const { return m_hdc; }

 private:
  HWND m_hwnd;
  PAINTSTRUCT m_ps{};
  HDC m_hdc;
};

// Selects an object into a DC for one scope and puts the previous one back.
class CSelection {
 public:
  CSelection(HDC hdc, HGDIOBJ object) : m_hdc(hdc), m_old(hdc && object ? ::SelectObject(hdc, object) : nullptr) {}
  ~CSelection() {
    if (m_old && m_old != HGDI_ERROR) ::SelectObject(m_hdc, m_old);
  }
  CSelection(const CSelection&) = delete;
  CSelection& operator=(const CSelection&) = delete;

 private:
  HDC m_hdc;
  HGDIOBJ m_old;
};

// Text colour and background mode for one scope.
class CTextStyle {
 public:
  CTextStyle(HDC hdc, COLORREF color, int bkMode)
      : m_hdc(hdc), m_oldColor(::SetTextColor(hdc, color)), m_oldMode(::SetBkMode(hdc, bkMode)) {}
  ~CTextStyle() {
    ::SetTextColor(m_hdc, m_oldColor);
    ::SetBkMode(m_hdc, m_oldMode);
  }
  CTextStyle(const CTextStyle&) = delete;
  CTextStyle& operator=(const CTextStyle&) = delete;

 private:
  HDC m_hdc;
  COLORREF m_oldColor;
  int m_oldMode;
};
