/*
 * Turns a push button into an owner-drawn one with a picture for each state. A setup method cuts
 * the pictures to the client size, so the button must already be bound to its window. Mouse
 * messages then maintain m_hovering, and DrawItem combines that flag with the item state Windows
 * passes in to choose picture and caption colour. Tooltip messages are relayed on the way through
 * PreTranslateMessage.
 */
#include "ui/controls/my_button.h"

#include <commctrl.h>

#include "ui/framework/win_app.h"

CMyButton::~CMyButton() {
  // The tip goes while the button is still bound to its window. Unsubclassing here, not in a base
  // destructor, ends message delivery while the overrides and members of this class still exist.
  m_toolTip.Destroy();
  UnsubclassWindow();
}

void CMyButton::PreSubclassWindow() {
  // The button type is a number in the low bits, not a set of flags, so the old one is masked off
  // first. Without that, ORing BS_OWNERDRAW (0xB) onto BS_GROUPBOX (7) would give 0xF, a different
  // type.
  LONG_PTR style = ::GetWindowLongPtrA(m_hWnd, GWL_STYLE);
  ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
}

void CMyButton::BeginSetup(WORD cursorId) {
  // A zero id keeps the cursor from an earlier setup.
  if (cursorId) m_cursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(cursorId));
  m_normalImage.reset();
  m_hoverImage.reset();
  m_pressedImage.reset();
  RECT client = GetClientRect();
  m_clientWidth = client.right - client.left;
  m_clientHeight = client.bottom - client.top;
}

std::unique_ptr<CMemoryDC> CMyButton::Cut(HDC source, const RECT& rect) const {
  auto surface = std::make_unique<CMemoryDC>();
  // CreateBlank refuses a zero size, so a button with an empty client area gets no pictures.
  if (!source || !surface->CreateBlank(m_clientWidth, m_clientHeight)) return nullptr;
  ::StretchBlt(surface->GetSurfaceDC(), 0, 0, m_clientWidth, m_clientHeight, source, rect.left, rect.top,
               rect.right - rect.left, rect.bottom - rect.top, SRCCOPY);
  return surface;
}

bool CMyButton::SetStripImages(WORD stripId, int cellWidth, int cellHeight, WORD cursorId) {
  BeginSetup(cursorId);
  CMemoryDC strip;
  if (!strip.CreateFromResource(stripId)) return false;
  // The strip holds three cells side by side: with a cellWidth of 40 they start at x = 0, 40 and
  // 80.
  m_normalImage = Cut(strip.GetSurfaceDC(), {0, 0, cellWidth, cellHeight});
  m_hoverImage = Cut(strip.GetSurfaceDC(), {cellWidth, 0, 2 * cellWidth, cellHeight});
  m_pressedImage = Cut(strip.GetSurfaceDC(), {2 * cellWidth, 0, 3 * cellWidth, cellHeight});
  return m_normalImage && m_hoverImage && m_pressedImage;
}

bool CMyButton::SetBackgroundImages(const CMemoryDC& background, const RECT& rect, WORD cursorId) {
  BeginSetup(cursorId);
  // All three cuts come from the same rectangle, so the states differ just by caption colour.
  m_normalImage = Cut(background.GetSurfaceDC(), rect);
  m_hoverImage = Cut(background.GetSurfaceDC(), rect);
  m_pressedImage = Cut(background.GetSurfaceDC(), rect);
  return m_normalImage && m_hoverImage && m_pressedImage;
}

bool CMyButton::SetBackgroundImagesPressed(WORD pressedId, const CMemoryDC& background, const RECT& rect,
                                           WORD cursorId) {
  BeginSetup(cursorId);
  m_normalImage = Cut(background.GetSurfaceDC(), rect);
  m_hoverImage = Cut(background.GetSurfaceDC(), rect);
  m_pressedImage = std::make_unique<CMemoryDC>();
  // This picture keeps the size of its resource; DrawItem stretches it to the client size. On
  // failure the pointer is cleared so that DrawItem stays with the normal picture.
  if (!m_pressedImage->CreateFromResource(pressedId)) m_pressedImage.reset();
  return m_normalImage && m_hoverImage && m_pressedImage;
}

void CMyButton::SetCaptionColors(COLORREF normal, COLORREF hover, COLORREF pressed) {
  m_colorNormal = normal;
  m_colorHover = hover;
  m_colorPressed = pressed;
}

void CMyButton::SetToolTip(const char* text) {
  m_toolTipOn = true;
  m_toolTip.Set(m_hWnd, GetClientRect(), text);
}

bool CMyButton::PreTranslateMessage(MSG* msg) {
  // EnableToolTip(false) stops this relay but leaves the tip's text alone.
  if (m_toolTipOn) m_toolTip.Relay(msg);
  return CButton::PreTranslateMessage(msg);
}

void CMyButton::DrawItem(DRAWITEMSTRUCT* item) {
  const CMemoryDC* picture = m_normalImage.get();
  COLORREF color = m_colorNormal;
  // Pressed wins over hover, and the disabled check further down overrides both. A state whose
  // picture is missing keeps the normal one but still takes its own colour.
  if (item->itemState & ODS_SELECTED) {
    color = m_colorPressed;
    if (m_pressedImage) picture = m_pressedImage.get();
  } else if (m_hovering) {
    color = m_colorHover;
    if (m_hoverImage) picture = m_hoverImage.get();
  }
  if (item->itemState & ODS_DISABLED) {
    picture = m_normalImage.get();
    color = kDisabledCaptionColor;
  }
  HDC hdc = item->hDC;
  RECT client = GetClientRect();
  if (hdc && picture) {
    ::StretchBlt(hdc, client.left, client.top, m_clientWidth, m_clientHeight, picture->GetSurfaceDC(), 0, 0,
                 picture->GetWidth(), picture->GetHeight(), SRCCOPY);
  }
  if (!m_drawCaption || !hdc) return;
  // With no caption font set, CSelection selects nothing and the DC's current font is used.
  CSelection font(hdc, m_captionFont);
  CTextStyle style(hdc, color, TRANSPARENT);
  std::string text = GetWindowText();
  ::DrawTextA(hdc, text.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

bool CMyButton::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_SETCURSOR:
      if (!m_cursor) return false;
      ::SetCursor(m_cursor);
      // TRUE stops further WM_SETCURSOR processing, which could replace the cursor just set.
      result = TRUE;
      return true;
    case WM_MOUSEMOVE:
      // Tracking is a one-time request that ends with WM_MOUSELEAVE, so the flag avoids asking
      // again on each move. The hover time of 1 ms makes the highlight appear almost at once. If
      // the request fails, the flag stays false and the next move tries again.
      if (!m_tracking) {
        TRACKMOUSEEVENT track{sizeof track, TME_HOVER | TME_LEAVE, m_hWnd, 1};
        m_tracking = ::_TrackMouseEvent(&track) != FALSE;
      }
      return false;
    case WM_MOUSEHOVER:
      m_hovering = true;
      Invalidate(true);
      result = 0;
      return true;
    case WM_MOUSELEAVE:
      m_tracking = false;
      m_hovering = false;
      Invalidate(true);
      result = 0;
      return true;
    default:
      return CButton::OnMessage(msg, wp, lp, result);
  }
}
