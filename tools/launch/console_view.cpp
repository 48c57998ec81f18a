/*
 * Turns the launcher's view calls into lines on one output stream, with a download progress line
 * that may stay live beneath them. The public methods that print or touch shared figures take
 * mutex_ and then use PrintLocked or WriteLocked, which expect it held; the mutex is not
 * recursive, so a method holding it must not call one that locks. Ordinary lines first wipe the
 * live line through progress_.Interrupt(). Totals gathered by the download calls are reused by
 * ShowFileProgress, while close and notice requests wait as flags until WaitForClose and
 * TakeNoticePage consume them.
 */
#include "console_view.h"

#include <chrono>

#include "terminal.h"

namespace launchtool {
namespace {

const char* AnswerName(int answer) {
  switch (answer) {
    case platform::kIdYes:
      return "Yes";
    case platform::kIdNo:
      return "No";
    case platform::kIdCancel:
      return "Cancel";
    default:
      return "OK";
  }
}

// Part seconds are dropped and hours run on past 24: 3725000 ms is 3725 s, shown as "01:02:05".
std::string Elapsed(std::uint32_t milliseconds) {
  unsigned seconds = milliseconds / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", seconds / 3600, seconds % 3600 / 60, seconds % 60);
  return text;
}

// A total of zero or less gives 0 instead of a division by zero. The cast truncates, so 199 of 200
// is 99, and a done figure past the total goes above 100.
int Percent(std::int64_t done, std::int64_t total) {
  return total > 0 ? static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * 100.0) : 0;
}

// Asked once, at construction: the kind of output and its width then stay fixed for the view's
// life.
ProgressModel ModelFor(std::FILE* out) {
  OutputKind kind = DescribeOutput(out);
  return ProgressModel(kind.terminal ? ProgressModel::Output::kTerminal : ProgressModel::Output::kLog, kind.columns);
}

}  // namespace

ConsoleView::ConsoleView(std::FILE* out, bool answer_yes)
    : out_(out), answer_yes_(answer_yes), progress_(ModelFor(out)) {
  // Registered in the body, when every member is built, because a box or diagnostic may arrive
  // from here on.
  platform::SetMessageBoxSink(this);
  platform::SetDiagnosticSink(this);
}

ConsoleView::~ConsoleView() {
  // Both sinks are cleared before the members go, so neither keeps a pointer to a dead view.
  platform::SetDiagnosticSink(nullptr);
  platform::SetMessageBoxSink(nullptr);
}

// Every line takes the place of the live progress line, which the next
// figures draw again below it.
void ConsoleView::PrintLocked(const std::string& line) { WriteLocked(progress_.Interrupt() + line + "\n"); }

void ConsoleView::WriteLocked(const std::string& text) {
  // The text is written by length and never used as a format, so a percent sign in it is harmless.
  // The flush is needed because a live line has no newline to push it out.
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
}

void ConsoleView::PrintLine(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  PrintLocked(line);
}

int ConsoleView::ShowMessage(const std::string& text, const std::string& caption, unsigned flags) {
  // The low four bits hold the button set. A set other than Yes/No and OK/Cancel is answered with
  // OK, whatever answer_yes_ says.
  unsigned buttons = flags & 0xF;
  int answer = platform::kIdOk;
  if (buttons == platform::kMbYesNo) answer = answer_yes_ ? platform::kIdYes : platform::kIdNo;
  if (buttons == platform::kMbOkCancel) answer = answer_yes_ ? platform::kIdOk : platform::kIdCancel;
  std::lock_guard<std::mutex> lock(mutex_);
  // Caption, text and answer go out in one call, so a line from another thread cannot land between
  // them.
  PrintLocked("[message: " + caption + "]\n" + text + "\n[answer: " + AnswerName(answer) + "]");
  return answer;
}

int ConsoleView::Show(const char* text, const char* caption, unsigned flags) {
  // A std::string must not be built from a null pointer, so null becomes empty text here.
  return ShowMessage(text ? text : "", caption ? caption : "", flags);
}

void ConsoleView::SetControlText(int id, const std::string& text) {
  if (id != flow::kVersionLabel) return;
  std::lock_guard<std::mutex> lock(mutex_);
  PrintLocked("version: " + text);
}

void ConsoleView::ShowStatusText(int field, const std::string& text) {
  if (field != 0) return;  // the other fields are the progress line's
  std::lock_guard<std::mutex> lock(mutex_);
  shown_name_.clear();  // a new stage tells its files again
  PrintLocked("status: " + text);
}

// Named progress (members unpacked, files installed): a line for each file,
// at its first report; a line per percent of a large member made hundreds
// of lines a patch. Download blocks (an empty name) are the delivery
// ledger's to tell, below.
void ConsoleView::ShowFileProgress(const std::string& name, std::int64_t done, std::int64_t total,
                                   std::uint32_t now_tick) {
  if (name.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the latest name is remembered: reports for A, B and A again print three lines.
  if (name == shown_name_) return;
  shown_name_ = name;
  int percent = Percent(done, total);
  char line[512];
  // A line too long for the buffer is cut at 511 characters. The tick difference is unsigned and
  // survives a counter wrap: from 0xFFFFFF00 to 0x100 is 512 ms.
  std::snprintf(line, sizeof line, "progress: %s [%lld/%lld] %d%% files [%d / %d] bytes [%llu / %llu] elapsed %s",
                name.c_str(), static_cast<long long>(done), static_cast<long long>(total), percent,
                files_completed_, total_files_, static_cast<unsigned long long>(bytes_completed_),
                static_cast<unsigned long long>(total_bytes_), Elapsed(now_tick - start_tick_).c_str());
  PrintLocked(line);
}

void ConsoleView::ShowDelivery(const delivery::Snapshot& progress, std::uint32_t now_tick) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Kept even when Update returns no text, since ShowFileProgress prints these figures later.
  files_completed_ = progress.files_done;
  bytes_completed_ = progress.bytes_done;
  std::string text = progress_.Update(progress, now_tick);
  if (!text.empty()) WriteLocked(text);
}

void ConsoleView::StartDownloadCounters(std::int32_t total_files, std::uint32_t start_tick) {
  std::lock_guard<std::mutex> lock(mutex_);
  total_files_ = total_files;
  start_tick_ = start_tick;
  progress_.Begin(start_tick);
}

std::uint64_t ConsoleView::AddTotalDownloadBytes(std::uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  return total_bytes_ += bytes;
}

void ConsoleView::AddNoticeLine(const std::string& line, std::uint32_t colour) {
  std::lock_guard<std::mutex> lock(mutex_);
  PrintLocked(std::string(colour ? "notice*: " : "notice: ") + line);
}

// The console has nobody to pick: the line the dialog would preselect is taken.
int ConsoleView::ChooseRegion(const std::vector<flow::RegionChoice>& regions, std::int32_t current_type) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (regions.empty()) {
    PrintLocked("region: none to choose");
    return -1;
  }
  // The first line stands when no type matches, and the first match wins: types 3, 5, 5 with
  // current type 5 choose index 1.
  int chosen = 0;
  for (std::size_t i = 0; i < regions.size(); ++i) {
    if (regions[i].type == current_type) {
      chosen = static_cast<int>(i);
      break;
    }
  }
  PrintLocked("region: " + regions[chosen].title + " (type " + std::to_string(regions[chosen].type) + ")");
  return chosen;
}

void ConsoleView::ShowNoticePage(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  PrintLocked("notice page: " + address);
  notice_pending_ = true;
}

void ConsoleView::RequestClose() {
  {
    // Set under the lock, so a waiter that has just tested the flag cannot fall asleep and miss
    // the notification.
    std::lock_guard<std::mutex> lock(mutex_);
    close_pending_ = true;
  }
  close_requested_.notify_all();
}

bool ConsoleView::WaitForClose(unsigned milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A request made before the call returns at once, and a wake without one goes on waiting. The
  // mutex is released during the wait, so other threads can print.
  bool requested = close_requested_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                             [this] { return close_pending_; });
  close_pending_ = false;
  return requested;
}

bool ConsoleView::TakeNoticePage() {
  std::lock_guard<std::mutex> lock(mutex_);
  bool pending = notice_pending_;
  notice_pending_ = false;
  return pending;
}

// Goes to standard error with the messages' own stream left clean: a script
// reads the refusal's reason here.
// A live progress line on the same screen is cleared first.
void ConsoleView::LogDiagnostic(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Wiped and flushed before the message is written, so that on a shared screen the blanks do not
  // land on top of it.
  WriteLocked(progress_.Interrupt());
  std::fprintf(stderr, "%s\n", text.c_str());
}

void ConsoleView::WriteDiagnostic(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  // No newline is added, unlike PrintLocked: the text has to bring its own.
  WriteLocked(progress_.Interrupt() + text);
}

}  // namespace launchtool
