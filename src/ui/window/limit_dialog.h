// The download speed limit dialog (template 160), opened from the system
// menu: a short text, the limit's box and OK and Cancel. It only shows and
// asks; what the text means, where it is kept and the pace it sets are the
// flow's (flow::EnterLimit), handed in as `enter`.
#pragma once

#include <functional>
#include <string>

#include "app/flow/patch/download_limit.h"
#include "ui/framework/controls.h"
#include "ui/framework/dialog.h"

class CLimitDlg : public CDialog {
 public:
  using Enter = std::function<flow::LimitEntry(const std::string& text)>;

  // `current`: the limit the run holds to now, as the box shows it ("" for none).
  CLimitDlg(std::string current, Enter enter);
  ~CLimitDlg() override { DestroyWindow(); }

  static constexpr char kCaption[] = "Download speed limit";

 protected:
  void DoDataExchange() override;
  BOOL OnInitDialog() override;
  // A value that is refused keeps the dialog open, its text selected for another try.
  void OnOK() override;

 private:
  void Tell(const std::string& text) const;

  std::string m_current;
  Enter m_enter;
  CEdit m_edit;
};
