// The notice list: white lines over a copy of the window background, long
// texts broken by a byte limit derived from the list's width, no selection.
#pragma once

#include "ui/controls/list_background.h"
#include "ui/framework/controls.h"

class CColorListBox : public CListBox {
 public:
  static constexpr COLORREF kTextColor = RGB(255, 255, 255);

  CColorListBox() = default;
  ~CColorListBox() override { UnsubclassWindow(); }

  bool SetBackgroundCut(const CMemoryDC& background, int width, int height, int sourceX, int sourceY);
  // Adds `text` as one or more lines, each with `value` as item data;
  // the index of the last line added, or a negative list box error.
  int AddWrappedLine(const char* text, DWORD_PTR value);
  int GetLineLimit() const { return m_lineLimit; }

  void DrawItem(DRAWITEMSTRUCT* item) override;
  void MeasureItem(MEASUREITEMSTRUCT* item) override;

 protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  int MeasureSpaceWidth() const;
  int AddLine(const char* line, DWORD_PTR value);

  ListBackground m_background;
  int m_lineLimit = 0;
};
