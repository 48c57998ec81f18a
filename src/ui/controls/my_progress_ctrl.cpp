/*
 * Draws a progress bar from a strip of fill cells over a saved piece of the window background.
 * SetFillImages must run once the control has its window, because it measures the client area.
 * Erasing paints the background copy, and Paint then lays cells from the selected frame over it
 * according to the position held by the native control.
 */
#include "ui/controls/my_progress_ctrl.h"

#include <commctrl.h>

#include <cstdio>

CMyProgressCtrl::~CMyProgressCtrl() {
  m_toolTip.Destroy();
  UnsubclassWindow();
}

bool CMyProgressCtrl::SetFillImages(WORD fillId, const CMemoryDC& background, int sourceX, int sourceY,
                                    int cellWidth, int cellHeight, unsigned frameCount, COLORREF keyColor) {
  m_fillImage.reset();
  m_backgroundImage.reset();
  m_frameCount = frameCount;
  m_keyColor = keyColor;
  m_cellWidth = cellWidth;
  m_cellHeight = cellHeight;
  auto fill = std::make_unique<CMemoryDC>();
  // The two images are loaded independently, so one can be in place even when the method returns
  // false. Paint draws no cells without the fill, and erasing is left unhandled without the
  // background.
  if (fill->CreateFromResource(fillId)) m_fillImage = std::move(fill);
  RECT client = GetClientRect();
  m_clientWidth = client.right - client.left;
  m_clientHeight = client.bottom - client.top;
  auto copy = std::make_unique<CMemoryDC>();
  if (background.GetSurfaceDC() && copy->CreateBlank(m_clientWidth, m_clientHeight)) {
    ::StretchBlt(copy->GetSurfaceDC(), 0, 0, m_clientWidth, m_clientHeight, background.GetSurfaceDC(), sourceX,
                 sourceY, m_clientWidth, m_clientHeight, SRCCOPY);
    m_backgroundImage = std::move(copy);
  }
  return m_fillImage && m_backgroundImage;
}

void CMyProgressCtrl::SelectFrame(unsigned n) {
  // The limit is the frame count at the time of the call. With four frames, 9 becomes 3; with a
  // count of zero the index is 0.
  m_frameIndex = n < m_frameCount ? n : (m_frameCount ? m_frameCount - 1 : 0);
}

void CMyProgressCtrl::SetPercent(int percent) {
  if (m_toolTipOn) {
    char text[32];
    // The number is padded to three places, so 7 is shown with two leading spaces.
    std::snprintf(text, sizeof text, "%3d%%", percent);
    m_toolTip.UpdateText(text);
  }
  SendMessage(PBM_SETPOS, static_cast<WPARAM>(percent / 10));
}

void CMyProgressCtrl::SetToolTip(const char* text) {
  m_toolTipOn = true;
  m_toolTip.Set(m_hWnd, GetClientRect(), text);
}

bool CMyProgressCtrl::PreTranslateMessage(MSG* msg) {
  if (m_toolTipOn) m_toolTip.Relay(msg);
  return CProgressCtrl::PreTranslateMessage(msg);
}

void CMyProgressCtrl::Paint() {
  // Constructed before the early return because BeginPaint validates the update region; without it
  // WM_PAINT would keep coming. It also triggers any pending erase, so the background is down
  // before the cells.
  CPaintDC paint(m_hWnd);
  if (!m_fillImage || !paint.GetSafeHdc()) return;
  int pos = static_cast<int>(SendMessage(PBM_GETPOS));
  int full = pos / 10;
  // Multiplying before dividing keeps the fraction. At position 37 with cells 20 wide, three full
  // cells are drawn and then 7 * 20 / 10 = 14 pixels of a fourth.
  int partial = (pos % 10) * m_cellWidth / 10;
  RECT client = GetClientRect();
  int x = client.left;
  // Frames lie side by side in the strip, so frame 2 with 20-pixel cells starts at x = 40.
  int sourceX = static_cast<int>(m_frameIndex) * m_cellWidth;
  HDC fill = m_fillImage->GetSurfaceDC();
  for (int i = 0; i < full; ++i, x += m_cellWidth) {
    ::TransparentBlt(paint.GetSafeHdc(), x, client.top, m_cellWidth, m_cellHeight, fill, sourceX, 0, m_cellWidth,
                     m_cellHeight, m_keyColor);
  }
  // Source and target widths are equal, so the last cell is cropped on the right, not squeezed.
  if (partial > 0) {
    ::TransparentBlt(paint.GetSafeHdc(), x, client.top, partial, m_cellHeight, fill, sourceX, 0, partial,
                     m_cellHeight, m_keyColor);
  }
}

bool CMyProgressCtrl::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_PAINT:
      Paint();
      result = 0;
      return true;
    case WM_ERASEBKGND:
      if (!m_backgroundImage) return false;
      ::BitBlt(reinterpret_cast<HDC>(wp), 0, 0, m_clientWidth, m_clientHeight, m_backgroundImage->GetSurfaceDC(), 0,
               0, SRCCOPY);
      result = TRUE;
      return true;
    default:
      return CProgressCtrl::OnMessage(msg, wp, lp, result);
  }
}
