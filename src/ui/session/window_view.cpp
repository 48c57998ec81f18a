#include "ui/session/window_view.h"

#include "config/run_text.h"
#include "ui/region/region_dialog.h"

int WindowLauncherView::ShowMessage(const std::string& text, const std::string& caption, unsigned flags) {
  return m_window.ShowOwnedMessageBox(text.c_str(), caption.c_str(), flags);
}

// The partner button gets its tool tip and appears once the run texts are loaded.
void WindowLauncherView::ApplyServiceLook(const flow::SelectedService& service) {
  m_nation = service.nation;
  CMyButton& partner = m_window.Button(flow::kPartnerButton);
  partner.SetToolTip(GetRunText(23));
  partner.ShowWindow(SW_SHOW);
}

// The button font follows the nation, so the start button is captioned
// after the web buttons have made it.
void WindowLauncherView::LayoutButtons(const flow::SelectedService& service) {
  ServiceLook look;
  look.nation = service.nation;
  look.serverGroup = service.server_group;
  for (int i = 0; i < 4; ++i) look.buttonWords[i] = service.button_words[i];
  m_window.ApplyServiceLook(look);
  m_window.SetupStartButton();
}

std::uint64_t WindowLauncherView::AddTotalDownloadBytes(std::uint64_t bytes) {
  m_window.AddTotalDownloadBytes(bytes);
  std::lock_guard<std::mutex> lock(m_bytesMutex);
  return m_totalBytes += bytes;
}

// Runs on the patch worker: the dialog has its own message loop there and
// is owned by the main window, which keeps serving its own thread.
int WindowLauncherView::ChooseRegion(const std::vector<flow::RegionChoice>& regions, std::int32_t current_type) {
  CDlgChinaMVSL dialog(regions, current_type, m_nation);
  INT_PTR answer = dialog.DoModal(m_window.GetSafeHwnd());
  return answer == IDOK ? dialog.ChosenIndex() : -1;
}

// The view covers (4, 6) to (559, 296); the part beyond the window's right
// edge is clipped.
void WindowLauncherView::ShowNoticePage(const std::string& address) {
  if (!m_noticeView.Create(m_window.GetSafeHwnd(), RECT{4, 6, 559, 296})) return;
  m_noticeView.Show(true);
  m_noticeView.Navigate(address);
}
