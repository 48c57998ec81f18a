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
  if (index >= 0 && index < ui::kPanelFieldCount) {
    std::lock_guard<std::mutex> lock(m_textsMutex);
    m_panelTexts[index] = text ? text : "";
  }
  status_panel::PaintField(GetSafeHwnd(), index, text);
}

std::string CZeruVoroz_TolmarkDlg::PanelText(int index) {
  if (index < 0 || index >= ui::kPanelFieldCount) return std::string();
  std::lock_guard<std::mutex> lock(m_textsMutex);
  return m_panelTexts[index];
}

// Atom names hold up to 255 characters; the fields are shorter.
LRESULT CZeruVoroz_TolmarkDlg::AnswerPanelText(int index) {
  std::string text = PanelText(index).substr(0, 255);
  return text.empty() ? 0 : static_cast<LRESULT>(::GlobalAddAtomA(text.c_str()));
}

void CZeruVoroz_TolmarkDlg::StartDownload(std::int32_t files, std::uint32_t startTick) {
  {
    std::lock_guard<std::mutex> lock(m_countersMutex);
    m_panel.StartDownload(files, startTick);
  }
  if (files <= 0) return;
  OnWindowThread([&] { ::SetTimer(m_hWnd, kPanelClockTimer, 1000, nullptr); });
}

void CZeruVoroz_TolmarkDlg::SetPanelClock(std::function<std::uint32_t()> now, std::function<bool()> stepGoing) {
  std::lock_guard<std::mutex> lock(m_countersMutex);
  m_clockNow = std::move(now);
  m_stepGoing = std::move(stepGoing);
}

void CZeruVoroz_TolmarkDlg::AddTotalDownloadBytes(std::uint64_t bytes) {
  std::lock_guard<std::mutex> lock(m_countersMutex);
  m_panel.AddTotalDownloadBytes(bytes);
}

std::unique_lock<std::mutex> CZeruVoroz_TolmarkDlg::PaintTurn() {
  if (::GetCurrentThreadId() == m_threadId) return std::unique_lock<std::mutex>(m_paintMutex, std::try_to_lock);
  return std::unique_lock<std::mutex>(m_paintMutex);
}

// `nowTick` comes from the same clock as the download start tick: the
// elapsed time is their difference.
ui::FileProgressView CZeruVoroz_TolmarkDlg::ShowFileProgress(const char* name, std::int64_t done, std::int64_t total,
                                                             std::uint32_t nowTick) {
  ui::FileProgressView view;
  {
    std::unique_lock<std::mutex> turn = PaintTurn();
    {
      std::lock_guard<std::mutex> lock(m_countersMutex);
      view = m_panel.Report(name, done, total, nowTick);
    }
    PaintProgress(view);
  }
  ::Sleep(0);
  return view;
}

ui::FileProgressView CZeruVoroz_TolmarkDlg::ShowDelivery(const delivery::Snapshot& progress, std::uint32_t nowTick) {
  ui::FileProgressView view;
  {
    std::unique_lock<std::mutex> turn = PaintTurn();
    {
      std::lock_guard<std::mutex> lock(m_countersMutex);
      view = m_panel.Delivery(progress, nowTick);
    }
    PaintProgress(view);
  }
  ::Sleep(0);
  return view;
}

void CZeruVoroz_TolmarkDlg::PaintProgress(const ui::FileProgressView& view) {
  if (view.showStatusLine) ShowStatusText(0, GetRunText(73));
  ShowStatusText(1, view.line.c_str());
  ShowStatusText(2, view.percentText.c_str());
  ShowStatusText(3, view.filesText.c_str());
  ShowStatusText(5, view.elapsedText.c_str());
  ShowStatusText(4, view.bytesText.c_str());
  SetProgressPercent(view.percent);
  if (view.repaint) {
    // A null handle would invalidate every window of the desktop.
    if (HWND bar = m_progress.GetSafeHwnd()) ::InvalidateRect(bar, nullptr, TRUE);
    InvalidateAll();
  }
}

// A second of the download step with or without blocks: the step's
// figures again (they also come back after an erase), the elapsed time
// moved on. Once the last file is done, or the worker has ended the step
// without it, the clock stops and the figures stay as last painted.
void CZeruVoroz_TolmarkDlg::OnPanelClock() {
  std::unique_lock<std::mutex> turn = PaintTurn();
  if (!turn.owns_lock()) return;  // a report is being painted this moment
  ui::StepFigures figures;
  bool running = false;
  {
    std::lock_guard<std::mutex> lock(m_countersMutex);
    if (m_stepGoing && !m_stepGoing()) m_panel.StopClock();
    running = m_panel.Tick(m_clockNow ? m_clockNow() : ::GetTickCount(), &figures);
  }
  if (!running) {
    ::KillTimer(m_hWnd, kPanelClockTimer);
    return;
  }
  ShowStatusText(3, figures.filesText.c_str());
  ShowStatusText(5, figures.elapsedText.c_str());
  ShowStatusText(4, figures.bytesText.c_str());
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
