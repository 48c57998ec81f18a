/*
 * Draws and measures the lines of an owner-drawn list and keeps its background in step while it
 * scrolls. LoadMarkers and SetBackgroundCut supply the pictures; DrawItem puts a marker and text
 * on top of what WM_ERASEBKGND painted.
 */
#include "ui/controls/vs_list_box.h"

bool CVSListBox::LoadMarkers() {
  m_selectedMarker = std::make_unique<CMemoryDC>();
  m_unselectedMarker = std::make_unique<CMemoryDC>();
  // A marker that fails to load becomes null, which DrawItem can test.
  if (!m_selectedMarker->CreateFromResource(kSelectedMarkerId)) m_selectedMarker.reset();
  if (!m_unselectedMarker->CreateFromResource(kUnselectedMarkerId)) m_unselectedMarker.reset();
  return m_selectedMarker && m_unselectedMarker;
}

void CVSListBox::DrawItem(DRAWITEMSTRUCT* item) {
  // Windows passes an itemID of -1 for an empty list, where there is no line to draw.
  if (static_cast<int>(item->itemID) < 0) return;
  const RECT& itemRect = item->rcItem;
  RECT textRect = itemRect;
  textRect.left = itemRect.left + 24;
  bool selected = (item->itemState & ODS_SELECTED) != 0;
  COLORREF color = kTextColor;
  // Selection decides the colour first, then the disabled state, then hot tracking.
  if (selected) color = kSelectedTextColor;
  else if (item->itemState & ODS_DISABLED) color = ::GetSysColor(COLOR_GRAYTEXT);
  else if (item->itemState & ODS_HOTLIGHT) color = kSelectedTextColor;
  const CMemoryDC* marker = selected && m_selectedMarker ? m_selectedMarker.get() : m_unselectedMarker.get();
  if (marker) {
    ::TransparentBlt(item->hDC, itemRect.left + 2, itemRect.top, marker->GetWidth(), marker->GetHeight(),
                     marker->GetSurfaceDC(), 0, 0, marker->GetWidth(), marker->GetHeight(), kMarkerKeyColor);
  }
  DrawListItemText(m_hWnd, *item, textRect, color);
}

void CVSListBox::MeasureItem(MEASUREITEMSTRUCT* item) {
  // The extra pixel keeps the height at 1 even when measuring returns 0.
  item->itemHeight = static_cast<UINT>(MeasureListItemText(m_hWnd, *item) + 1);
}

bool CVSListBox::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_ERASEBKGND:
      result = m_background.Erase(reinterpret_cast<HDC>(wp)) ? TRUE : FALSE;
      return true;
    case WM_VSCROLL:
    case WM_HSCROLL:
      // Scrolling moves existing pixels and would drag the fixed background along, so the whole
      // client area is redrawn.
      Invalidate(true);
      ::Sleep(10);  // lets the erase land before the lines scroll over it
      return false;
    case WM_MOUSEWHEEL:
      Invalidate(true);
      ::Sleep(100);
      return false;
    case WM_KEYDOWN:
      // The virtual key codes for left, up, right and down are consecutive.
      if (wp >= VK_LEFT && wp <= VK_DOWN) {
        Invalidate(true);
        ::Sleep(10);
      }
      return false;
    default:
      return CListBox::OnMessage(msg, wp, lp, result);
  }
}
