// What the launcher's flow needs from its window. The Windows dialog
// implements it with real controls; tolmark-launch prints to the console and
// tests record the calls. Every operation may be called from the patch
// worker as well as from the user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/selected_service.h"
#include "patch/delivery/snapshot.h"

namespace flow {

using app::SelectedService;

// Control ids of the main window that the flow shows, hides or enables.
enum ControlId : int {
  kProgressBar = 1006,
  kRunButton = 1008,
  kNoticeList = 1017,
  kPartnerButton = 1019,
  kVersionLabel = 1023,
  kWebButton1025 = 1025,
  kWebButton1026 = 1026,
  kConfirmButton = 1027,
  kWebButton1028 = 1028,
  kExitButton = 1029,
};

// One line of the region choice: a service of the selected group and nation.
struct RegionChoice {
  std::string title;
  std::int32_t type = 0;
  std::string server_address;
};

class LauncherView {
 public:
  virtual ~LauncherView() = default;

  // A message box owned by the main window; `flags` are the platform's
  // MB_* values. Returns the answer (IDOK, IDYES, IDNO ...).
  virtual int ShowMessage(const std::string& text, const std::string& caption, unsigned flags) = 0;

  // Window set-up before the settings are read: background picture, size,
  // progress bar, partner button, notice list and run button. False when the
  // background picture cannot be made.
  virtual bool PrepareSkin() = 0;
  // After the service settings are known: tool tips, the button font, the
  // run button's caption (run texts 23, 3, 14).
  virtual void ApplyServiceLook(const SelectedService& service) = 0;
  // The four web buttons by their button words and the exit button's place.
  virtual void LayoutButtons(const SelectedService& service) = 0;
  // The status panel's colour patches, filled once unless in notice mode.
  virtual void FillStatusPatches() = 0;

  virtual void ShowControl(int id, bool show) = 0;
  virtual void EnableControl(int id, bool enable) = 0;
  virtual void SetControlText(int id, const std::string& text) = 0;

  // Status panel: field 0 is the status line.
  virtual void ShowStatusText(int field, const std::string& text) = 0;
  // Per-file progress: an empty name is a download block. `now_tick` and the
  // start tick below come from one clock, the system's TickCount; the
  // elapsed time is their difference.
  virtual void ShowFileProgress(const std::string& name, std::int64_t done, std::int64_t total,
                                std::uint32_t now_tick) = 0;
  // The download step's figures as the delivery ledger keeps them: files
  // and bytes done and in all, and the file most recently started. Sent
  // after every block of any transfer, from the transfer's thread.
  virtual void ShowDelivery(const delivery::Snapshot& progress, std::uint32_t now_tick) {
    (void)progress;
    (void)now_tick;
  }
  // Download counters of the status panel, set when the download step begins.
  virtual void StartDownloadCounters(std::int32_t total_files, std::uint32_t start_tick) = 0;
  // Adds to the expected download total (the archives' sizes); returns the new total.
  virtual std::uint64_t AddTotalDownloadBytes(std::uint64_t bytes) = 0;

  // Notice list: one line with a COLORREF colour argument.
  virtual void AddNoticeLine(const std::string& line, std::uint32_t colour) = 0;
  virtual void Invalidate() = 0;

  // The region choice, run modally: the index of the chosen line, or -1
  // when the user leaves with Exit. `current_type` preselects a line.
  virtual int ChooseRegion(const std::vector<RegionChoice>& regions, std::int32_t current_type) = 0;

  // Notice mode: the web page over the upper part of the window.
  virtual void ShowNoticePage(const std::string& address) = 0;
  virtual void HideNoticePage() = 0;

  // Posts the close request (WM_CLOSE) to the window; the flow has set
  // exit-permitted before.
  virtual void RequestClose() = 0;

  // Detail for a log where the front end keeps one (the console prints it);
  // the player sees the short message only.
  virtual void LogDiagnostic(const std::string& text) { (void)text; }
};

}  // namespace flow
