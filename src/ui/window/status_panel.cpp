#include "ui/window/status_panel.h"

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

RECT ToRect(const ui::PanelRect& patch) { return RECT{patch.left, patch.top, patch.right, patch.bottom}; }

void FillSolidRect(HDC hdc, const ui::PanelRect& patch, COLORREF color) {
  ::SetBkColor(hdc, color);
  RECT rect = ToRect(patch);
  ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// Fills the patch and writes the text in one call, clipped to the patch:
// the whole of an older, longer text goes with the fill, and no text of
// this field reaches beyond it whatever the width of the mapped font.
void DrawFieldText(HDC hdc, const ui::PanelField& field, const char* text) {
  ::SetBkColor(hdc, field.patchColor);
  ::SetTextColor(hdc, field.textColor);
  RECT clip = ToRect(field.patch);
  UINT oldAlign = ::SetTextAlign(hdc, field.align == ui::PanelAlign::kLeft ? TA_LEFT : TA_RIGHT);
  ::ExtTextOutA(hdc, field.anchorX, field.anchorY, ETO_OPAQUE | ETO_CLIPPED, &clip, text,
                static_cast<UINT>(std::strlen(text)), nullptr);
  ::SetTextAlign(hdc, oldAlign);
}

// A label is drawn over the picture without erasing it (hollow brush): a
// new text would land on the old one, and the same text again would draw
// its letters over themselves. So the text is set only when it changes, and
// then the picture under the label is painted afresh before the label.
void SetLabelText(HWND window, int id, const char* text) {
  HWND label = ::GetDlgItem(window, id);
  char current[64] = {};
  ::GetWindowTextA(label, current, sizeof current);
  if (!label || std::strcmp(current, text) == 0) return;
  ::SetWindowTextA(label, text);
  RECT place{};
  ::GetWindowRect(label, &place);
  ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
  ::RedrawWindow(window, &place, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace

void RefreshLabels(HWND window) {
  SetLabelText(window, 1035, "File size:");
  SetLabelText(window, 1030, "Status:");
  SetLabelText(window, 1032, "%");
}

void PaintField(HWND window, int index, const char* text) {
  // Without a window a client DC would be the whole screen's.
  if (!window || !::IsWindow(window)) return;
  CClientDC dc(window);
  HDC hdc = dc.GetSafeHdc();
  if (!hdc) return;
  CFont font(CreatePanelFont(hdc));
  CSelection selected(hdc, font.GetSafeHandle());
  CTextStyle style(hdc, ui::kFigureTextColor, OPAQUE);
  RefreshLabels(window);
  if (index < 0 || index >= ui::kPanelFieldCount) return;
  DrawFieldText(hdc, ui::kPanelFields[index], text ? text : "");
}

void FillPatches(HWND window) {
  if (!window || !::IsWindow(window)) return;
  CClientDC dc(window);
  if (!dc.GetSafeHdc()) return;
  COLORREF oldColor = ::GetBkColor(dc.GetSafeHdc());
  for (const ui::PanelField& field : ui::kPanelFields) FillSolidRect(dc.GetSafeHdc(), field.patch, field.patchColor);
  ::SetBkColor(dc.GetSafeHdc(), oldColor);
}

}  // namespace status_panel
