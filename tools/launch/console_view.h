// The launcher's window as console output: status lines, the download
// step's progress (progress_line.h), message boxes with their captions,
// and questions answered in advance.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "app/flow/ports/view_port.h"
#include "platform/diagnostics.h"
#include "platform/message_box.h"
#include "progress_line.h"

namespace launchtool {

class ConsoleView : public flow::LauncherView, public platform::MessageBoxSink, public platform::DiagnosticSink {
 public:
  ConsoleView(std::FILE* out, bool answer_yes);
  ~ConsoleView() override;
  ConsoleView(const ConsoleView&) = delete;
  ConsoleView& operator=(const ConsoleView&) = delete;

  int ShowMessage(const std::string& text, const std::string& caption, unsigned flags) override;
  // Boxes that the engine and the settings store show themselves.
  int Show(const char* text, const char* caption, unsigned flags) override;

  bool PrepareSkin() override { return true; }
  void ApplyServiceLook(const flow::SelectedService&) override {}
  void LayoutButtons(const flow::SelectedService&) override {}
  void FillStatusPatches() override {}
  void ShowControl(int, bool) override {}
  void EnableControl(int, bool) override {}
  void SetControlText(int id, const std::string& text) override;
  void ShowStatusText(int field, const std::string& text) override;
  void ShowFileProgress(const std::string& name, std::int64_t done, std::int64_t total,
                        std::uint32_t now_tick) override;
  void ShowDelivery(const delivery::Snapshot& progress, std::uint32_t now_tick) override;
  void StartDownloadCounters(std::int32_t total_files, std::uint32_t start_tick) override;
  std::uint64_t AddTotalDownloadBytes(std::uint64_t bytes) override;
  void AddNoticeLine(const std::string& line, std::uint32_t colour) override;
  void Invalidate() override {}
  int ChooseRegion(const std::vector<flow::RegionChoice>& regions, std::int32_t current_type) override;
  void ShowNoticePage(const std::string& address) override;
  void HideNoticePage() override {}
  void RequestClose() override;
  void LogDiagnostic(const std::string& text) override;
  // The readers' diagnostics, printed between the view's own lines.
  void WriteDiagnostic(const std::string& text) override;

  // Waits up to `milliseconds` for a close request; true when one came (and clears it).
  bool WaitForClose(unsigned milliseconds);
  // True once, after the notice page was shown.
  bool TakeNoticePage();
  bool answer_yes() const { return answer_yes_; }
  // A line of the program's own (its exit status), after any live line.
  void PrintLine(const std::string& line);

 private:
  void PrintLocked(const std::string& line);
  void WriteLocked(const std::string& text);

  std::FILE* out_;
  bool answer_yes_;
  std::mutex mutex_;
  std::condition_variable close_requested_;
  bool close_pending_ = false;
  bool notice_pending_ = false;

  ProgressModel progress_;

  // Download figures, as the status panel keeps them, for the lines of the
  // files that are unpacked and installed after the download.
  std::int32_t total_files_ = 0;
  std::int32_t files_completed_ = 0;
  std::uint32_t start_tick_ = 0;
  std::uint64_t total_bytes_ = 0;
  std::uint64_t bytes_completed_ = 0;
  std::string shown_name_;
};

}  // namespace launchtool
