/*
 * Keeps a skinned list box's background and handles its item text. Cut stores a piece of the
 * parent's surface, and Erase paints that piece back until the next Cut replaces it. The free
 * functions measure and draw item text, and both can fetch the string from the list through window
 * messages.
 */
#include "ui/controls/list_background.h"

#include <string>

#include "ui/framework/gdi.h"

bool ListBackground::Cut(const CMemoryDC& background, int width, int height, int sourceX, int sourceY) {
  // Dropping the old copy first means that a failed CreateBlank leaves no picture, and Erase then
  // returns false.
  m_image.reset();
  auto copy = std::make_unique<CMemoryDC>();
  if (!copy->CreateBlank(width, height)) return false;
  m_width = width;
  m_height = height;
  if (background.GetSurfaceDC()) {
    ::StretchBlt(copy->GetSurfaceDC(), 0, 0, width, height, background.GetSurfaceDC(), sourceX, sourceY, width,
                 height, SRCCOPY);
  }
  m_image = std::move(copy);
  return true;
}

bool ListBackground::Erase(HDC target) const {
  if (!m_image) return false;
  ::BitBlt(target, 0, 0, m_width, m_height, m_image->GetSurfaceDC(), 0, 0, SRCCOPY);
  return true;
}

namespace {

std::string ItemText(HWND list, UINT index) {
  LRESULT length = ::SendMessageA(list, LB_GETTEXTLEN, index, 0);
  if (length < 0) return {};
  // LB_GETTEXT also writes a terminating null, so a five-character item needs six bytes; the
  // resize below trims the string to the count really copied.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  LRESULT copied = ::SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

}  // namespace

int MeasureListItemText(HWND list, const MEASUREITEMSTRUCT& item) {
  CClientDC dc(list);
  if (!dc.GetSafeHdc()) return 0;
  // While an item is being added the list cannot give its text yet; the
  // text arrives through itemData for lists that have strings.
  const char* text = reinterpret_cast<const char*>(item.itemData);
  // Declared outside the branch so that the buffer behind text lives until DrawTextA has run.
  std::string stored;
  if (!text) {
    stored = ItemText(list, item.itemID);
    text = stored.c_str();
  }
  // DT_CALCRECT with DT_WORDBREAK keeps this width and moves bottom down, which makes bottom minus
  // top the wrapped height.
  RECT rect{0, 0, static_cast<LONG>(item.itemWidth), 0};
  ::DrawTextA(dc.GetSafeHdc(), text, -1, &rect, DT_CALCRECT | DT_WORDBREAK);
  return rect.bottom - rect.top;
}

void DrawListItemText(HWND list, const DRAWITEMSTRUCT& item, RECT rect, COLORREF color) {
  HDC hdc = item.hDC;
  CTextStyle style(hdc, color, TRANSPARENT);
  std::string text = ItemText(list, item.itemID);
  UINT format = DT_VCENTER | DT_SINGLELINE;
  if (::GetWindowLongPtrA(list, GWL_STYLE) & LBS_USETABSTOPS) format |= DT_EXPANDTABS;
  RECT textRect = rect;
  ::DrawTextA(hdc, text.c_str(), -1, &textRect, format | DT_CALCRECT);
  ::DrawTextA(hdc, text.c_str(), -1, &textRect, format);
}
