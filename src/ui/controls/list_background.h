// What both skinned list boxes share: a copy of the parent's background
// under the client area, painted on erase, and item measuring.
#pragma once

#include <memory>

#include "ui/controls/memory_dc.h"

class ListBackground {
 public:
  // Copies width by height of `background` at (sourceX, sourceY).
  bool Cut(const CMemoryDC& background, int width, int height, int sourceX, int sourceY);
  // WM_ERASEBKGND: true when the copy was painted.
  bool Erase(HDC target) const;
  int Width() const { return m_width; }
  int Height() const { return m_height; }

 private:
  std::unique_ptr<CMemoryDC> m_image;
  int m_width = 0;
  int m_height = 0;
};

// The height DrawText gives the item's text, word-wrapped at the item width,
// in the list's default DC font.
int MeasureListItemText(HWND list, const MEASUREITEMSTRUCT& item);
// Draws one line of text the way both lists do (transparent, single line).
void DrawListItemText(HWND list, const DRAWITEMSTRUCT& item, RECT rect, COLORREF color);
