#include "progress_line.h"

#include <cmath>
#include <cstdio>

namespace launchtool {
namespace {

const char kPrefix[] = "download: ";

std::string SpeedText(double bytes_per_second) {
  if (!(bytes_per_second > 0)) return "--/s";
  return HumanBytes(static_cast<std::uint64_t>(bytes_per_second)) + "/s";
}

// Seconds until the rest of the step has arrived at this rate; -1 when
// nothing arrives (no time can be told).
std::int64_t SecondsLeft(const delivery::Snapshot& progress, double bytes_per_second) {
  if (!(bytes_per_second > 0)) return -1;
  std::uint64_t left = progress.bytes_total > progress.bytes_done ? progress.bytes_total - progress.bytes_done : 0;
  double seconds = std::ceil(static_cast<double>(left) / bytes_per_second);
  return seconds > 359999 ? 359999 : static_cast<std::int64_t>(seconds);
}

}  // namespace

std::string HumanBytes(std::uint64_t bytes) {
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1000) return std::to_string(bytes) + " B";
  double value = static_cast<double>(bytes) / 1024.0;
  std::size_t unit = 0;
  // Past 999.9 the next unit reads shorter: "1.0 MiB", not "1023.9 KiB".
  while (value >= 999.95 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string ClockText(std::int64_t seconds) {
  if (seconds < 0) return "--:--";
  char text[32];
  long long h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
  if (h > 0) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", h, m, s);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", m, s);
  }
  return text;
}

int StepPercent(const delivery::Snapshot& progress) {
  double part = 0;
  if (progress.bytes_total > 0) {
    part = static_cast<double>(progress.bytes_done) / static_cast<double>(progress.bytes_total);
  } else if (progress.files_total > 0) {
    part = static_cast<double>(progress.files_done) / static_cast<double>(progress.files_total);
  }
  // Floored, so 100 % means all of it; a figure past its total stays at 100.
  int percent = static_cast<int>(part * 100.0);
  return percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

std::string FitTail(const std::string& text, std::size_t width) {
  if (text.size() <= width) return text;
  static const std::string kCut = "...";
  if (width <= kCut.size()) return std::string();
  std::size_t at = text.size() - (width - kCut.size());
  // A byte after an ASCII byte begins a character in UTF-8 as in the
  // double-byte code pages, whose lead bytes are all past 0x80.
  while (at < text.size() && static_cast<unsigned char>(text[at - 1]) >= 0x80) ++at;
  return at < text.size() ? kCut + text.substr(at) : std::string();
}

void RateMeter::Reset() {
  samples_.clear();
  latest_ = Sample{0, 0};
}

void RateMeter::Add(std::uint32_t tick, std::uint64_t bytes) {
  latest_ = Sample{tick, bytes};
  if (samples_.empty() || tick - samples_.back().tick >= kSampleMs) samples_.push_back(latest_);
  // The oldest sample kept is the last one at least a window before now.
  while (samples_.size() > 1 && tick - samples_[1].tick >= kWindowMs) samples_.pop_front();
}

double RateMeter::BytesPerSecond() const {
  if (samples_.empty()) return 0;
  const Sample& first = samples_.front();
  std::uint32_t span = latest_.tick - first.tick;
  if (span < kLeastSpanMs || latest_.bytes <= first.bytes) return 0;
  return static_cast<double>(latest_.bytes - first.bytes) * 1000.0 / span;
}

std::string TerminalLine(const delivery::Snapshot& progress, double bytes_per_second, std::size_t width) {
  std::uint64_t done = progress.bytes_done < progress.bytes_total ? progress.bytes_done : progress.bytes_total;
  char figures[160];
  std::snprintf(figures, sizeof figures, "%s%3d%%  %s / %s  %s  %s left", kPrefix, StepPercent(progress),
                HumanBytes(done).c_str(), HumanBytes(progress.bytes_total).c_str(), SpeedText(bytes_per_second).c_str(), ClockText(SecondsLeft(progress, bytes_per_second)).c_str());
  std::string line = figures;
  if (line.size() >= width) return line.substr(0, width);
  const std::size_t gap = 2;
  if (!progress.file.empty() && line.size() + gap < width) {
    std::string file = FitTail(progress.file, width - line.size() - gap);
    if (!file.empty()) line += std::string(gap, ' ') + file;
  }
  return line;
}

std::string FileDoneLine(const delivery::Snapshot& progress, std::int32_t files_done) {
  return kPrefix + std::to_string(files_done) + " of " + std::to_string(progress.files_total) + " files done, " +
         HumanBytes(progress.bytes_done) + " of " + HumanBytes(progress.bytes_total) + " (" +
         std::to_string(StepPercent(progress)) + "%)";
}

std::string SummaryLine(const delivery::Snapshot& progress, std::uint32_t elapsed_ms) {
  std::string line = kPrefix + std::to_string(progress.files_done) +
                     (progress.files_done == 1 ? " file, " : " files, ") + HumanBytes(progress.bytes_done) +
                     " in " + ClockText(elapsed_ms / 1000);
  if (elapsed_ms > 0) {
    line += " (" + SpeedText(static_cast<double>(progress.bytes_done) * 1000.0 / elapsed_ms) + ")";
  }
  return line;
}

ProgressModel::ProgressModel(Output output, std::size_t width) : output_(output), width_(width < 20 ? 20 : width) {}

void ProgressModel::Begin(std::uint32_t start_tick) {
  started_ = true;
  finished_ = false;
  start_tick_ = start_tick;
  drawn_tick_ = start_tick;
  // The rate starts with the first figures: bytes already there when the
  // step began (resumed transfers) did not arrive at any speed.
  rate_.Reset();
  files_seen_ = 0;
  bytes_seen_ = 0;
  files_told_ = 0;
}

delivery::Snapshot ProgressModel::Steady(const delivery::Snapshot& progress) {
  delivery::Snapshot s = progress;
  if (s.files_done < files_seen_) s.files_done = files_seen_;
  if (s.bytes_done < bytes_seen_) s.bytes_done = bytes_seen_ < s.bytes_total ? bytes_seen_ : s.bytes_total;
  files_seen_ = s.files_done;
  bytes_seen_ = s.bytes_done;
  return s;
}

std::string ProgressModel::Update(const delivery::Snapshot& progress, std::uint32_t now_tick) {
  if (!started_) Begin(now_tick);
  const delivery::Snapshot steady = Steady(progress);
  return output_ == Output::kTerminal ? UpdateTerminal(steady, now_tick) : UpdateLog(steady, now_tick);
}

std::string ProgressModel::Interrupt() {
  if (drawn_length_ == 0) return std::string();
  std::string text(drawn_length_ + 2, ' ');
  text.front() = text.back() = '\r';
  drawn_length_ = 0;
  return text;
}

// Rewrites the live line: spaces clear what a longer line before left.
std::string ProgressModel::Draw(const std::string& line, bool last) {
  std::string text = "\r" + line;
  if (drawn_length_ > line.size()) text.append(drawn_length_ - line.size(), ' ');
  drawn_length_ = last ? 0 : line.size();
  if (last) text += "\n";
  return text;
}

std::string ProgressModel::UpdateTerminal(const delivery::Snapshot& progress, std::uint32_t now_tick) {
  if (progress.Finished()) {
    if (finished_) return std::string();
    finished_ = true;
    return Draw(SummaryLine(progress, now_tick - start_tick_), true);
  }
  finished_ = false;  // more files were planned after the last one was done
  rate_.Add(now_tick, progress.bytes_done);
  if (drawn_length_ > 0 && now_tick - drawn_tick_ < kRedrawMs) return std::string();
  drawn_tick_ = now_tick;
  // The last column is left free: a terminal that wraps there would move
  // the next rewrite down a line.
  return Draw(TerminalLine(progress, rate_.BytesPerSecond(), width_ - 1), false);
}

std::string ProgressModel::UpdateLog(const delivery::Snapshot& progress, std::uint32_t now_tick) {
  std::string text;
  // Two files may end between two reports: each still gets its line.
  while (files_told_ < progress.files_done) text += FileDoneLine(progress, ++files_told_) + "\n";
  if (progress.Finished() && !finished_) text += SummaryLine(progress, now_tick - start_tick_) + "\n";
  finished_ = progress.Finished();
  return text;
}

}  // namespace launchtool
