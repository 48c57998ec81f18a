// The skinned progress bar: the window background under the control, and
// over it one fill cell per completed tenth, drawn with a key colour.
#pragma once

#include <memory>
#include <string>

#include "ui/controls/control_tool_tip.h"
#include "ui/controls/memory_dc.h"
#include "ui/framework/controls.h"

// A progress control whose native position drives custom painting. Bind the window first, then
// call SetFillImages, then SelectFrame, which clamps against the frame count given there.
class CMyProgressCtrl : public CProgressCtrl {
 public:
  static constexpr UINT kToolId = 12;

  CMyProgressCtrl() = default;
  ~CMyProgressCtrl() override;

  bool SetFillImages(WORD fillId, const CMemoryDC& background, int sourceX, int sourceY, int cellWidth,
                     int cellHeight, unsigned frameCount, COLORREF keyColor);
  void SelectFrame(unsigned n);
  unsigned GetFrame() const { return m_frameIndex; }
  void SetPercent(int percent);

  void SetToolTip(const char* text);
  void UpdateToolTip(const char* text) { m_toolTip.UpdateText(text); }
  void EnableToolTip(bool on) { m_toolTipOn = on; }
  std::string GetToolTipText() const { return m_toolTip.GetText(); }

  bool PreTranslateMessage(MSG* msg) override;

 protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  void Paint();

  // Column of the fill strip that Paint draws from.
  unsigned m_frameIndex = 0;
  int m_cellWidth = 0;
  int m_cellHeight = 0;
  std::unique_ptr<CMemoryDC> m_fillImage;
  // Client-size copy painted on WM_ERASEBKGND.
  std::unique_ptr<CMemoryDC> m_backgroundImage;
  unsigned m_frameCount = 1;
  // Pixels of this colour in the fill strip are left transparent; SetFillImages replaces the
  // default.
  COLORREF m_keyColor = RGB(252, 224, 252);
  // Measured in SetFillImages and reused for each erase.
  int m_clientWidth = 0;
  int m_clientHeight = 0;
  // Gates both the message relay and the text update in SetPercent.
  bool m_toolTipOn = false;
  CControlToolTip m_toolTip{kToolId};
};
