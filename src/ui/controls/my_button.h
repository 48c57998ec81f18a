// The skinned push button: three pictures (normal, hover, pressed), an
// optional caption in per-state colours, its own cursor and a tooltip.
#pragma once

#include <memory>

#include "ui/controls/control_tool_tip.h"
#include "ui/controls/memory_dc.h"
#include "ui/framework/controls.h"

class CMyButton : public CButton {
 public:
  static constexpr UINT kToolId = 10;
  static constexpr COLORREF kDisabledCaptionColor = RGB(75, 75, 75);

  CMyButton() = default;
  ~CMyButton() override;

  // Picture setups take the button's client size at the time of the call.
  bool SetStripImages(WORD stripId, int cellWidth, int cellHeight, WORD cursorId);
  bool SetBackgroundImages(const CMemoryDC& background, const RECT& rect, WORD cursorId);
  bool SetBackgroundImagesPressed(WORD pressedId, const CMemoryDC& background, const RECT& rect, WORD cursorId);

  void SetDrawCaption(bool draw) { m_drawCaption = draw; }
  void SetCaptionColors(COLORREF normal, COLORREF hover, COLORREF pressed);
  void SetCaptionFont(HFONT font) { m_captionFont = font; }

  void SetToolTip(const char* text);
  void UpdateToolTip(const char* text) { m_toolTip.UpdateText(text); }
  void EnableToolTip(bool on) { m_toolTipOn = on; }
  std::string GetToolTipText() const { return m_toolTip.GetText(); }
  // Null until a mouse message has reached the button (see CControlToolTip).
  HWND GetToolTipWindow() const { return m_toolTip.GetSafeHwnd(); }

  bool PreTranslateMessage(MSG* msg) override;
  void DrawItem(DRAWITEMSTRUCT* item) override;

 protected:
  void PreSubclassWindow() override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  void BeginSetup(WORD cursorId);
  // A client-size surface holding `rect` of `source` stretched to fit.
  std::unique_ptr<CMemoryDC> Cut(HDC source, const RECT& rect) const;

  std::unique_ptr<CMemoryDC> m_normalImage;
  std::unique_ptr<CMemoryDC> m_hoverImage;
  std::unique_ptr<CMemoryDC> m_pressedImage;
  HCURSOR m_cursor = nullptr;  // shared from LoadCursor: not destroyed
  bool m_toolTipOn = false;
  CControlToolTip m_toolTip{kToolId};
  bool m_drawCaption = false;
  COLORREF m_colorNormal = RGB(200, 200, 0);
  COLORREF m_colorHover = RGB(255, 255, 0);
  COLORREF m_colorPressed = RGB(155, 155, 0);
  bool m_hovering = false;
  bool m_tracking = false;
  int m_clientWidth = 0;
  int m_clientHeight = 0;
  HFONT m_captionFont = nullptr;  // owned by the parent window
};
