#include "ui/window/status_panel.h"

#include <atomic>
#include <cstring>

#include "ui/framework/gdi.h"
#include "ui/model/status_panel_model.h"

namespace status_panel {

namespace {

// The panel's font: 9 point, the fixed-pitch Korean face of the skin.
HFONT CreatePanelFont(HDC hdc) {
  LOGFONTW font{};
  font.lfHeight = -::MulDiv(90, ::GetDeviceCaps(hdc, LOGPIXELSY), 720);
  font.lfCharSet = DEFAULT_CHARSET;
  std::wcscpy(font.lfFaceName, L"굴림체");
  return ::CreateFontIndirectW(&font);
}

void FillSolidRect(HDC hdc, const ui::PanelRect& patch, COLORREF color) {
  ::SetBkColor(hdc, color);
  RECT rect{patch.left, patch.top, patch.right, patch.bottom};
  ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// Width of the figure last drawn in each field. The patches of the
// right-aligned figures are narrower than the figures themselves, so a figure
// that gets shorter ("100" then "52") would leave the old digits standing
// beside it ("152"); the old figure's place is cleared first.
std::atomic<int> g_lastWidth[ui::kPanelFieldCount];

void ClearPreviousFigure(HDC hdc, int index, const char* text) {
  const ui::PanelField& field = ui::kPanelFields[index];
  SIZE size{};
  ::GetTextExtentPoint32A(hdc, text, static_cast<int>(std::strlen(text)), &size);
  int previous = g_lastWidth[index].exchange(size.cx);
  if (field.align != ui::PanelAlign::kRight || previous <= size.cx) return;
  ui::PanelRect old{field.anchorX - previous, field.anchorY, field.anchorX, field.anchorY + size.cy};
  FillSolidRect(hdc, old, field.patchColor);
}

}  // namespace

void RefreshLabels(HWND window) {
  ::SetDlgItemTextA(window, 1035, "File size:");
  ::SetDlgItemTextA(window, 1030, "Status:");
  ::SetDlgItemTextA(window, 1032, "%");
}

void PaintField(HWND window, int index, const char* text) {
  CClientDC dc(window);
  HDC hdc = dc.GetSafeHdc();
  if (!hdc) return;
  CFont font(CreatePanelFont(hdc));
  CSelection selected(hdc, font.GetSafeHandle());
  CTextStyle style(hdc, ui::kFigureTextColor, OPAQUE);
  RefreshLabels(window);
  if (index < 0 || index >= ui::kPanelFieldCount) return;
  const ui::PanelField& field = ui::kPanelFields[index];
  ::SetTextColor(hdc, field.textColor);
  FillSolidRect(hdc, field.patch, field.patchColor);
  if (!text) text = "";
  ClearPreviousFigure(hdc, index, text);
  UINT oldAlign = ::SetTextAlign(hdc, field.align == ui::PanelAlign::kLeft ? TA_LEFT : TA_RIGHT);
  ::TextOutA(hdc, field.anchorX, field.anchorY, text, static_cast<int>(std::strlen(text)));
  ::SetTextAlign(hdc, oldAlign);
}

void FillPatches(HWND window) {
  CClientDC dc(window);
  if (!dc.GetSafeHdc()) return;
  COLORREF oldColor = ::GetBkColor(dc.GetSafeHdc());
  for (const ui::PanelField& field : ui::kPanelFields) FillSolidRect(dc.GetSafeHdc(), field.patch, field.patchColor);
  ::SetBkColor(dc.GetSafeHdc(), oldColor);
}

}  // namespace status_panel
