#include "ui/window/limit_dialog.h"

#include <utility>

#include "ui/window/resource_ids.h"

namespace {
// Longer than any limit anyone writes; the flow judges what is typed.
constexpr WPARAM kMostCharacters = 32;
}  // namespace

CLimitDlg::CLimitDlg(std::string current, Enter enter)
    : CDialog(IDD_LIMIT_DIALOG), m_current(std::move(current)), m_enter(std::move(enter)) {}

void CLimitDlg::DoDataExchange() { DDX_Control(*this, IDC_LIMIT_EDIT, m_edit); }

BOOL CLimitDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_edit.SendMessage(EM_LIMITTEXT, kMostCharacters);
  m_edit.SetWindowText(m_current.c_str());
  m_edit.SendMessage(EM_SETSEL, 0, -1);
  ::SetFocus(m_edit.GetSafeHwnd());
  return FALSE;  // the focus is set
}

void CLimitDlg::OnOK() {
  flow::LimitEntry entry = m_enter(m_edit.GetWindowText());
  if (entry.result == flow::LimitEntry::Result::kRefused) {
    Tell(entry.message);
    m_edit.SendMessage(EM_SETSEL, 0, -1);
    ::SetFocus(m_edit.GetSafeHwnd());
    return;
  }
  // Applied either way; one that could not be kept for later runs is told.
  if (entry.result == flow::LimitEntry::Result::kNotKept) Tell(entry.message);
  EndDialog(IDOK);
}

void CLimitDlg::Tell(const std::string& text) const {
  ::MessageBoxA(m_hWnd, text.c_str(), kCaption, MB_OK | MB_ICONWARNING);
}
