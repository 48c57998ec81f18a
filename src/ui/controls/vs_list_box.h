// The region list: a round marker before every line, lit for the selected
// line, over a copy of the dialog background.
#pragma once

#include <memory>

#include "ui/controls/list_background.h"
#include "ui/framework/controls.h"

class CVSListBox : public CListBox {
 public:
  static constexpr WORD kSelectedMarkerId = 144;
  static constexpr WORD kUnselectedMarkerId = 145;
  static constexpr COLORREF kMarkerKeyColor = RGB(255, 226, 254);
  static constexpr COLORREF kSelectedTextColor = RGB(255, 255, 0);
  static constexpr COLORREF kTextColor = RGB(245, 245, 245);

  CVSListBox() = default;
  ~CVSListBox() override { UnsubclassWindow(); }

  bool SetBackgroundCut(const CMemoryDC& background, int width, int height, int sourceX, int sourceY) {
    return m_background.Cut(background, width, height, sourceX, sourceY);
  }
  bool LoadMarkers();

  void DrawItem(DRAWITEMSTRUCT* item) override;
  void MeasureItem(MEASUREITEMSTRUCT* item) override;

 protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  ListBackground m_background;
  std::unique_ptr<CMemoryDC> m_selectedMarker;
  std::unique_ptr<CMemoryDC> m_unselectedMarker;
};
