/*
 * Turns block-by-block progress reports into the texts and percentage that the status panel shows.
 * Each report updates its slot's position and the shared totals, then fills a view from them. The
 * line and percentage are remembered between reports, so one from another slot repeats the shown
 * file's values.
 */
#include "ui/model/status_panel_model.h"

#include <cstdio>

namespace ui {

namespace {

template <typename... Args>
std::string Format(const char* format, Args... args) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// 32-bit counters wrap like the figures they show instead of overflowing.
std::int32_t Add32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t Sub32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

int FilePercent(std::int32_t done, std::int32_t total) {
  if (total <= 0) return 0;  // nothing to measure against
  double percent = static_cast<double>(done) / total * 100.0;
  // For example, 2147483647 done of 1 gives about 2.1e11 percent, far outside the range of int.
  if (percent > 1e9) return 1000000000;  // a report past its total; keeps the cast defined
  return static_cast<int>(percent);
}

std::string FormatElapsed(std::uint32_t seconds) {
  // Fields are padded with spaces, not zeros: 3725 seconds becomes " 1: 2: 5".
  return Format("%2d:%2d:%2d", static_cast<int>(seconds / 3600), static_cast<int>(seconds % 3600 / 60),
                static_cast<int>(seconds % 60));
}

FileProgressView TransferCounters::Report(const char* name, std::int32_t done, std::int32_t total,
                                          std::uint32_t nowTick, int slot) {
  if (!name) name = "";
  if (slot < 0 || slot >= kSlots) slot = 0;
  std::int32_t& position = m_lastFilePosition[slot];
  // A slot without a position starts a file: its line is the one shown.
  if (position == 0) m_shownSlot = slot;
  FileProgressView view;
  if (slot == m_shownSlot) {
    m_shownLine = Format("%s [%ld/%ld]", name, static_cast<long>(done), static_cast<long>(total));
    m_shownPercent = FilePercent(done, total);
  }
  view.line = m_shownLine;
  view.percent = m_shownPercent;
  std::int32_t delta = 0;
  // Only unnamed reports complete a file; zeroing the position lets the slot's next report start a
  // new one.
  if (!*name && done >= total) {
    m_filesCompleted = Add32(m_filesCompleted, 1);
    position = 0;
  } else {
    // Reports carry running positions, so only the growth is counted: 4096 and then 10240 add 4096
    // and 6144.
    delta = Sub32(done, position);
    position = done;
  }
  if (m_filesCompleted != m_totalFileCount) {
    // Unsigned subtraction survives the tick counter's wrap: a start 1000 ms before it and a
    // report 1000 ms after give 2 seconds.
    m_elapsedText = FormatElapsed((nowTick - m_downloadStartTick) / 1000u);
    m_bytesCompleted = Add32(m_bytesCompleted, delta);
  } else {
    // With the file counts equal, the elapsed text stays as it was and the byte figure takes the
    // low 32 bits of the total.
    m_bytesCompleted = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_totalDownloadBytes));
  }
  view.bytesText = Format("[%d / %llu]", m_bytesCompleted, static_cast<unsigned long long>(m_totalDownloadBytes));
  view.percentText = Format("%d", view.percent);
  view.filesText = Format("[%d / %d]", m_filesCompleted, m_totalFileCount);
  view.elapsedText = m_elapsedText;
  view.showStatusLine = !*name;
  view.repaint = slot == m_shownSlot && view.percent == 0;
  return view;
}

}  // namespace ui
