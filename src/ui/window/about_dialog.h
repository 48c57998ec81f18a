// The about box, opened from the system menu.
#pragma once

#include "ui/framework/dialog.h"
#include "ui/window/resource_ids.h"

class CAboutDlg : public CDialog {
 public:
  CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
  ~CAboutDlg() override { DestroyWindow(); }
};
