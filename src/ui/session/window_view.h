// The launcher's flow drawn in the main window: every view operation of the
// flow mapped onto the dialog, its controls, the region dialog and the
// notice view. The flow calls it from the window thread during the startup
// and from the patch worker afterwards; the dialog's operations are safe
// from either thread.
#pragma once

#include <cstdint>
#include <mutex>

#include "app/flow/ports/view_port.h"
#include "app/selected_service.h"
#include "ui/notice/notice_view.h"
#include "ui/window/main_dialog.h"

class WindowLauncherView : public flow::LauncherView {
 public:
  explicit WindowLauncherView(CZeruVoroz_TolmarkDlg& window) : m_window(window) {}

  int ShowMessage(const std::string& text, const std::string& caption, unsigned flags) override;
  bool PrepareSkin() override { return m_window.Background() != nullptr; }
  void ApplyServiceLook(const flow::SelectedService& service) override;
  void LayoutButtons(const flow::SelectedService& service) override;
  void FillStatusPatches() override { m_window.FillStatusPatches(); }

  void ShowControl(int id, bool show) override { m_window.ShowControl(id, show); }
  void EnableControl(int id, bool enable) override { m_window.EnableControl(id, enable); }
  void SetControlText(int id, const std::string& text) override { m_window.SetControlText(id, text.c_str()); }

  void ShowStatusText(int field, const std::string& text) override { m_window.ShowStatusText(field, text.c_str()); }
  void ShowFileProgress(const std::string& name, std::int64_t done, std::int64_t total,
                        std::uint32_t now_tick) override {
    m_window.ShowFileProgress(name.c_str(), done, total, now_tick);
  }
  void ShowDelivery(const delivery::Snapshot& progress, std::uint32_t now_tick) override {
    m_window.ShowDelivery(progress, now_tick);
  }
  void StartDownloadCounters(std::int32_t total_files, std::uint32_t start_tick) override {
    m_window.StartDownload(total_files, start_tick);
  }
  std::uint64_t AddTotalDownloadBytes(std::uint64_t bytes) override;

  void AddNoticeLine(const std::string& line, std::uint32_t colour) override {
    m_window.AddNoticeLine(line.c_str(), colour);
  }
  void Invalidate() override { m_window.InvalidateAll(); }

  int ChooseRegion(const std::vector<flow::RegionChoice>& regions, std::int32_t current_type) override;

  void ShowNoticePage(const std::string& address) override;
  void HideNoticePage() override { m_noticeView.Show(false); }

  void RequestClose() override { m_window.RequestClose(); }
  // The window has no log pane: the notes go to the system's debug output,
  // where a debugger or a support tool reads them.
  void LogDiagnostic(const std::string& text) override { ::OutputDebugStringA(("run.exe: " + text + "\n").c_str()); }

  // For the end of the run: the browser goes before the window.
  void DestroyNoticePage() { m_noticeView.Destroy(); }

 private:
  CZeruVoroz_TolmarkDlg& m_window;
  CMyHtmlView m_noticeView;
  int m_nation = 0;
  std::mutex m_bytesMutex;
  std::uint64_t m_totalBytes = 0;
};
