// The download step as tolmark-launch prints it, kept apart from the
// console so that it can be tested without one: the texts of the figures,
// the recent rate, and the model that turns the ledger's snapshots into
// what to write.
//
// On a terminal the step is one line, rewritten in place a few times a
// second, that turns into the step's summary when the last file is done.
// On a pipe or a file it is a line for each file when it is done, and the
// summary at the end: a log reads the same whatever the link's speed. The
// count of files done is what tells a file's end, whatever the number of
// transfers; starts are not told, as the ledger names only the file most
// recently started and several may start between two of its reports.
//
// Figures from several transfers' threads may arrive out of order: what is
// shown never goes back within a step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "patch/delivery/snapshot.h"

namespace launchtool {

// "512 B", "1.5 KiB", "31.2 MiB": binary units, one decimal above bytes.
std::string HumanBytes(std::uint64_t bytes);
// "0:08", "12:34", "1:02:03"; "--:--" for a negative (unknown) time.
std::string ClockText(std::int64_t seconds);
// Whole percent of the step, by bytes (by files while no byte is planned);
// never past 100.
int StepPercent(const delivery::Snapshot& progress);
// `text` in at most `width` bytes: the end of it behind "...", cut only
// where a character ends in any code page the launcher meets (after an
// ASCII byte), so that no character is left in halves.
std::string FitTail(const std::string& text, std::size_t width);

// The rate over the last few seconds of figures, so that one slow or quick
// block does not swing it.
class RateMeter {
 public:
  static constexpr std::uint32_t kWindowMs = 5000;
  static constexpr std::uint32_t kSampleMs = 200;
  // Under this span of figures the rate is not known yet.
  static constexpr std::uint32_t kLeastSpanMs = 500;

  void Reset();
  void Add(std::uint32_t tick, std::uint64_t bytes);
  // Bytes a second; 0 while unknown or while nothing arrives.
  double BytesPerSecond() const;

 private:
  struct Sample {
    std::uint32_t tick;
    std::uint64_t bytes;
  };
  std::deque<Sample> samples_;
  Sample latest_{0, 0};
};

// The live line: percent, bytes done and in all, speed, time left, file.
std::string TerminalLine(const delivery::Snapshot& progress, double bytes_per_second, std::size_t width);
// A pipe's line for a file done: how many are, and the step's bytes.
std::string FileDoneLine(const delivery::Snapshot& progress, std::int32_t files_done);
// The step's last line: files, bytes, time taken and the average speed.
std::string SummaryLine(const delivery::Snapshot& progress, std::uint32_t elapsed_ms);

class ProgressModel {
 public:
  enum class Output { kTerminal, kLog };
  static constexpr std::uint32_t kRedrawMs = 250;

  // `width`: the terminal's columns (unused for a log).
  ProgressModel(Output output, std::size_t width);

  // A new download step, started at `start_tick`.
  void Begin(std::uint32_t start_tick);
  // The text to write for this snapshot, often none. On a terminal it
  // starts with '\r' and ends with a newline once the step is finished;
  // for a log it is whole lines.
  std::string Update(const delivery::Snapshot& progress, std::uint32_t now_tick);
  // Something else is about to be printed: the text that clears the live
  // line first (nothing when none is showing), so that the other line takes
  // its place. The next update draws it again below, at once.
  std::string Interrupt();

 private:
  // The figures with the counts held at the highest this step has shown.
  delivery::Snapshot Steady(const delivery::Snapshot& progress);
  std::string Draw(const std::string& line, bool last);
  std::string UpdateTerminal(const delivery::Snapshot& progress, std::uint32_t now_tick);
  std::string UpdateLog(const delivery::Snapshot& progress, std::uint32_t now_tick);

  Output output_;
  std::size_t width_;
  bool started_ = false;
  bool finished_ = false;
  std::uint32_t start_tick_ = 0;
  std::uint32_t drawn_tick_ = 0;
  std::size_t drawn_length_ = 0;  // of the live line; 0 when none shows
  RateMeter rate_;
  std::int32_t files_seen_ = 0;
  std::uint64_t bytes_seen_ = 0;
  std::int32_t files_told_ = 0;
};

}  // namespace launchtool
