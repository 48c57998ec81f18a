// The status panel's state without a window: the six fields' places and
// colours, and the transfer counters that turn per-block progress reports
// into the texts of the fields.
#pragma once

#include <cstdint>
#include <string>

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

class TransferCounters {
 public:
  void SetTotalFileCount(std::int32_t count) { m_totalFileCount = count; }
  void SetDownloadStartTick(std::uint32_t tick) { m_downloadStartTick = tick; }
  void AddTotalDownloadBytes(std::uint64_t bytes) { m_totalDownloadBytes += bytes; }
  void SetTotalDownloadBytes(std::uint64_t bytes) { m_totalDownloadBytes = bytes; }
  std::uint64_t TotalDownloadBytes() const { return m_totalDownloadBytes; }

  // One block written: `name` is empty for the downloader's reports and the
  // member's name for the extraction's; `nowTick` is the current tick count.
  // `slot` tells parallel transfers apart: each has its own position, every
  // slot's bytes add to the counters, and the file line and the percentage
  // follow the slot whose file started most recently.
  FileProgressView Report(const char* name, std::int32_t done, std::int32_t total, std::uint32_t nowTick,
                          int slot = 0);
  static constexpr int kSlots = 4;

 private:
  std::uint64_t m_totalDownloadBytes = 0;
  std::int32_t m_totalFileCount = 0;
  std::uint32_t m_downloadStartTick = 0;
  std::int32_t m_filesCompleted = 0;
  std::int32_t m_bytesCompleted = 0;
  std::int32_t m_lastFilePosition[kSlots] = {};
  std::string m_elapsedText;
  int m_shownSlot = 0;
  std::string m_shownLine;
  int m_shownPercent = 0;
};

// Whole percent of done in total, truncated; 0 when the total is not positive.
int FilePercent(std::int32_t done, std::int32_t total);
std::string FormatElapsed(std::uint32_t seconds);

}  // namespace ui
