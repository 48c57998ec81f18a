/*
 * Shows text lines over a cut of the window background and splits long notices into several items.
 * SetBackgroundCut has to come before AddWrappedLine, because it derives the line limit from the
 * list's width and the width of a space in its font.
 */
#include "ui/controls/color_list_box.h"

#include "ui/framework/gdi.h"
#include "ui/model/notice_wrap.h"

bool CColorListBox::SetBackgroundCut(const CMemoryDC& background, int width, int height, int sourceX,
                                     int sourceY) {
  // A failed cut leaves the earlier line limit in place.
  if (!m_background.Cut(background, width, height, sourceX, sourceY)) return false;
  m_lineLimit = ui::NoticeLineLimit(width, MeasureSpaceWidth());
  return true;
}

int CColorListBox::MeasureSpaceWidth() const {
  CClientDC dc(m_hWnd);
  if (!dc.GetSafeHdc()) return 0;
  CSelection font(dc.GetSafeHdc(), GetFont());
  SIZE size{};
  ::GetTextExtentPoint32A(dc.GetSafeHdc(), " ", 1, &size);
  return size.cx;
}

int CColorListBox::AddLine(const char* line, DWORD_PTR value) {
  auto index = static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line)));
  // A negative index is an error code, so there is no item to attach the value to.
  if (index >= 0) SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(value));
  return index;
}

int CColorListBox::AddWrappedLine(const char* text, DWORD_PTR value) {
  // Stays the answer if the wrapping yields no lines.
  int result = LB_ERR;
  for (const std::string& line : ui::WrapNoticeText(text, m_lineLimit)) result = AddLine(line.c_str(), value);
  return result;
}

void CColorListBox::DrawItem(DRAWITEMSTRUCT* item) {
  // An empty list can ask for drawing with item -1, which has no text.
  if (static_cast<int>(item->itemID) < 0) return;
  RECT rect = item->rcItem;
  ::OffsetRect(&rect, 1, 1);
  DrawListItemText(m_hWnd, *item, rect, kTextColor);
}

void CColorListBox::MeasureItem(MEASUREITEMSTRUCT* item) {
  item->itemHeight = static_cast<UINT>(MeasureListItemText(m_hWnd, *item) + 4);
}

bool CColorListBox::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_ERASEBKGND:
      result = m_background.Erase(reinterpret_cast<HDC>(wp)) ? TRUE : FALSE;
      return true;
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
      // The background must stay still while the lines move, so the whole list is repainted;
      // returning false leaves the scrolling itself to the list box.
      Invalidate(true);
      return false;
    case WM_KEYDOWN:
      // This range is the four arrow keys.
      if (wp >= VK_LEFT && wp <= VK_DOWN) Invalidate(true);
      return false;
    case WM_LBUTTONDOWN:  // a click only takes the focus: the notes have no selection
      ::SetFocus(m_hWnd);
      result = 0;
      return true;
    default:
      return CListBox::OnMessage(msg, wp, lp, result);
  }
}
