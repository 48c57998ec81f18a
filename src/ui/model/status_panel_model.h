// The status panel's state without a window: the six fields' places and
// colours, and the figures that turn progress reports into the texts of the
// fields.
#pragma once

#include <cstdint>
#include <string>

#include "patch/delivery/snapshot.h"
#include "ui/model/window_layout.h"

namespace ui {

using PanelRect = PixelRect;

enum class PanelAlign { kLeft, kRight };

struct PanelField {
  PanelRect patch;
  std::uint32_t patchColor;  // COLORREF 0x00BBGGRR
  std::uint32_t textColor;
  PanelAlign align;
  int anchorX, anchorY;
};

inline constexpr int kPanelFieldCount = 6;
inline constexpr std::uint32_t kStatusPatchColor = 0x140F0F;
inline constexpr std::uint32_t kFigurePatchColor = 0x353535;
inline constexpr std::uint32_t kStatusTextColor = 0x3AD0EB;
inline constexpr std::uint32_t kFigureTextColor = 0x87C3FE;

// Each field's text is drawn inside its patch and clipped to it, so a long
// text never runs into its neighbours (field 1 into the progress bar at
// x 330) nor out of the window. The right-aligned figures end at their
// anchor; their patches reach left from it to the label before them, each
// on the row its text is written on. Every patch holds a line of 16 pixels
// below its anchor, room for the 9-point face in the cell heights that
// fonts mapped for it have, within the picture's bands.
inline constexpr PanelField kPanelFields[kPanelFieldCount] = {
    {{15, 293, 520, 311}, kStatusPatchColor, kStatusTextColor, PanelAlign::kLeft, 15, 295},
    {{15, 318, 320, 336}, kStatusPatchColor, kStatusTextColor, PanelAlign::kLeft, 15, 320},
    {{72, 348, 275, 366}, kFigurePatchColor, kFigureTextColor, PanelAlign::kRight, 275, 350},
    {{226, 368, 275, 386}, kFigurePatchColor, kFigureTextColor, PanelAlign::kRight, 275, 370},
    {{376, 368, 500, 386}, kFigurePatchColor, kFigureTextColor, PanelAlign::kRight, 500, 370},
    {{425, 348, 500, 366}, kFigurePatchColor, kFigureTextColor, PanelAlign::kRight, 500, 350},
};

// What one progress report paints.
struct FileProgressView {
  bool showStatusLine = false;  // field 0 gets the "downloading" run text
  std::string line;             // field 1
  std::string percentText;      // field 2
  std::string filesText;        // field 3
  std::string bytesText;        // field 4
  std::string elapsedText;      // field 5
  int percent = 0;              // for the progress bar
  bool repaint = false;         // a file starts: repaint bar and window with erase
};

// The download step's own figures, which the panel's clock repaints every
// second while no report comes.
struct StepFigures {
  std::string filesText;    // field 3
  std::string bytesText;    // field 4
  std::string elapsedText;  // field 5
};

// The status panel's state without a window. The files and bytes of the
// download step are the delivery ledger's, taken whole from its snapshots,
// so they never pass their totals however many transfers run or restart;
// the file line follows the latest report, of a transfer or of the
// extraction and installation; the elapsed time runs from the step's start
// until its last file is done, on the ticks the caller gives.
class StatusPanelModel {
 public:
  void AddTotalDownloadBytes(std::uint64_t bytes) { m_totalDownloadBytes += bytes; }
  std::uint64_t TotalDownloadBytes() const { return m_totalDownloadBytes; }

  // The download step begins with `files` files; its clock starts at
  // `startTick` and runs unless there is nothing to download.
  void StartDownload(std::int32_t files, std::uint32_t startTick);
  // The ledger's figures after a block of any transfer. Transfers on other
  // threads may hand in a snapshot older than one already shown: it is
  // passed over, so the figures never go back.
  FileProgressView Delivery(const delivery::Snapshot& progress, std::uint32_t nowTick);
  // A file's own progress (the extraction's or the installation's, by
  // name): the file line and percent; the step's figures stay.
  FileProgressView Report(const char* name, std::int64_t done, std::int64_t total, std::uint32_t nowTick);
  // A second of the panel's clock: the step's figures while its clock
  // runs; false once every file is done or the step has ended.
  bool Tick(std::uint32_t nowTick, StepFigures* figures);
  // The step ended before its last file was done (a failure, a stop): the
  // elapsed time stays as last shown.
  void StopClock() { m_clockRunning = false; }

 private:
  StepFigures Figures(std::uint32_t nowTick);
  bool IsOlder(const delivery::Snapshot& progress) const;

  std::uint64_t m_totalDownloadBytes = 0;
  std::uint32_t m_startTick = 0;
  bool m_clockRunning = false;
  bool m_haveProgress = false;
  delivery::Snapshot m_progress;  // the newest of the step; its totals before the first
  std::string m_elapsedText;
  std::string m_deliveryFile;     // the transfer's file last shown, and its percent
  int m_deliveryPercent = -1;
};

// Whole percent of done in total, truncated; 0 when the total is not positive.
int FilePercent(std::int64_t done, std::int64_t total);
std::string FormatElapsed(std::uint32_t seconds);

}  // namespace ui
