// The region question of services with several regions: a skinned modal
// dialog (template 142) with the region list, Select and Exit. The patch
// worker runs it on its own thread before the version check.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/flow/ports/view_port.h"
#include "ui/controls/memory_dc.h"
#include "ui/controls/my_button.h"
#include "ui/controls/vs_list_box.h"
#include "ui/framework/controls.h"
#include "ui/framework/dialog.h"
#include "ui/framework/gdi.h"

class CDlgChinaMVSL : public CDialog {
 public:
  // `regions` must outlive the dialog: its lines point at the entries.
  CDlgChinaMVSL(const std::vector<flow::RegionChoice>& regions, std::int32_t currentType, int nation);
  ~CDlgChinaMVSL() override;

  // After IDOK: the index of the chosen region in `regions`; else -1.
  int ChosenIndex() const { return m_chosen; }

  void DestroyWindow() override;
  bool PreTranslateMessage(MSG* msg) override;

  // Adds one line per region (the list sorts them by title); each line
  // carries the address of its entry.
  void FillRegionList();
  // Selects the first line whose entry has the current service type, else
  // the first line.
  void SelectCurrentRegion();

 protected:
  void DoDataExchange() override;
  BOOL OnInitDialog() override;
  // Only Select and Exit end the dialog: the dialog manager's default and
  // cancel commands (Enter, Escape) do nothing.
  void OnOK() override {}
  void OnCancel() override {}
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  bool Setup();
  void SetupButtons();
  void SetupCaption(CMyButton& button, int tipText, int captionText);
  void OnSelect();
  void OnExit();
  bool OnCtlColor(HDC hdc, HWND control, LRESULT& result);
  const flow::RegionChoice* EntryOfLine(int line) const;

  const std::vector<flow::RegionChoice>& m_regions;
  std::int32_t m_currentType;
  int m_nation;
  int m_chosen = -1;

  CStatic m_promptLabel;
  CMyButton m_exitButton;
  CMyButton m_selectButton;
  CVSListBox m_regionList;
  std::unique_ptr<CMemoryDC> m_background;
  int m_backgroundWidth = 0;
  int m_backgroundHeight = 0;
  CFont m_captionFont;
};
