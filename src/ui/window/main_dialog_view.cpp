// The main window's operations for the launcher's flow. Painting the panel
// and adding list lines work from any thread (own DC; list messages are
// sent); window state changes are run on the window's own thread.
#include <cstring>

#include "config/run_text.h"
#include "platform/message_box.h"
#include "ui/window/main_dialog.h"
#include "ui/window/status_panel.h"

int CZeruVoroz_TolmarkDlg::ShowOwnedMessageBox(const char* text, const char* caption, unsigned flags) {
  if (m_suppressBoxes.load()) return platform::NegativeAnswer(flags);
  return ::MessageBoxA(m_hWnd, text ? text : "", caption ? caption : "", flags);
}

// The worker paints while the window may be closing: the handle is read
// once, and a handle that is gone paints nothing.
void CZeruVoroz_TolmarkDlg::ShowStatusText(int index, const char* text) {
  status_panel::PaintField(GetSafeHwnd(), index, text);
}

void CZeruVoroz_TolmarkDlg::SetTotalFileCount(std::int32_t count) {
  std::lock_guard<std::mutex> lock(m_countersMutex);
  m_counters.SetTotalFileCount(count);
}

void CZeruVoroz_TolmarkDlg::SetDownloadStartTick(std::uint32_t tick) {
  std::lock_guard<std::mutex> lock(m_countersMutex);
  m_counters.SetDownloadStartTick(tick);
}

void CZeruVoroz_TolmarkDlg::AddTotalDownloadBytes(std::uint64_t bytes) {
  std::lock_guard<std::mutex> lock(m_countersMutex);
  m_counters.AddTotalDownloadBytes(bytes);
}

// `nowTick` comes from the same clock as the download start tick: the
// elapsed time is their difference.
ui::FileProgressView CZeruVoroz_TolmarkDlg::ShowFileProgress(const char* name, std::int32_t done, std::int32_t total,
                                                             std::uint32_t nowTick, int slot) {
  ui::FileProgressView view;
  {
    std::lock_guard<std::mutex> lock(m_countersMutex);
    view = m_counters.Report(name, done, total, nowTick, slot);
  }
  if (view.showStatusLine) ShowStatusText(0, GetRunText(73));
  ShowStatusText(1, view.line.c_str());
  ShowStatusText(2, view.percentText.c_str());
  ShowStatusText(3, view.filesText.c_str());
  ShowStatusText(5, view.elapsedText.c_str());
  ShowStatusText(4, view.bytesText.c_str());
  SetProgressPercent(view.percent);
  ::Sleep(0);
  if (view.repaint) {
    // A null handle would invalidate every window of the desktop.
    if (HWND bar = m_progress.GetSafeHwnd()) ::InvalidateRect(bar, nullptr, TRUE);
    InvalidateAll();
  }
  return view;
}

int CZeruVoroz_TolmarkDlg::AddNoticeLine(const char* text, DWORD_PTR color) {
  int result = LB_ERR;
  OnWindowThread([&] { result = m_noticeList.AddWrappedLine(text, color); });
  return result;
}

void CZeruVoroz_TolmarkDlg::ShowControl(int id, bool show) {
  OnWindowThread([&] { ::ShowWindow(::GetDlgItem(m_hWnd, id), show ? SW_SHOW : SW_HIDE); });
}

void CZeruVoroz_TolmarkDlg::EnableControl(int id, bool enable) {
  OnWindowThread([&] { ::EnableWindow(::GetDlgItem(m_hWnd, id), enable ? TRUE : FALSE); });
}

void CZeruVoroz_TolmarkDlg::SetControlText(int id, const char* text) {
  OnWindowThread([&] { ::SetDlgItemTextA(m_hWnd, id, text); });
}

void CZeruVoroz_TolmarkDlg::SetProgressPercent(int percent) {
  OnWindowThread([&] { m_progress.SetPercent(percent); });
}

void CZeruVoroz_TolmarkDlg::InvalidateAll() {
  if (HWND window = GetSafeHwnd()) ::InvalidateRect(window, nullptr, TRUE);
}

void CZeruVoroz_TolmarkDlg::RequestClose() {
  m_exitPermitted.store(true);
  if (m_hWnd) ::PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
}
