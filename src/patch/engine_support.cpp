#include "patch/engine_support.h"

#include <chrono>
#include <thread>

#include "patch/http_downloader.h"
#include "platform/message_box.h"

namespace engine {

// The steps call this once per block they move (64 KiB fetched, a member
// block written, a row read). Handing the processor over at every call costs
// a system call each time and, on a busy machine, a whole time slice of
// someone else's work per block; threads are preempted anyway, so the
// window thread loses nothing when a thread yields at most every few
// milliseconds.
void Yield() {
  using Clock = std::chrono::steady_clock;
  constexpr auto kYieldEvery = std::chrono::milliseconds(5);
  thread_local Clock::time_point last;
  Clock::time_point now = Clock::now();
  if (now - last < kYieldEvery) return;
  last = now;
  std::this_thread::yield();
}

namespace {

// Parallel transfers may fail together. Which of their boxes appear, and
// one at a time, is the box seam's owner's to decide (the launcher puts
// them in list order); nothing is held here while a box waits its turn.
void ShowOneBox(const std::string& text, unsigned flags) {
  platform::ShowMessageBox(text.c_str(), kPatchCaption, flags);
}

}  // namespace

void ShowError(const std::string& text) { ShowOneBox(text, platform::kMbOk | platform::kMbIconError); }

void ShowNotice(const std::string& text) { ShowOneBox(text, platform::kMbOk | platform::kMbIconWarning); }

std::string FillTwoStrings(const std::string& pattern, const std::string& a, const std::string& b) {
  const std::string* values[2] = {&a, &b};
  int used = 0;
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == 's' && used < 2) {
        out += *values[used++];
        ++i;
        continue;
      }
      if (pattern[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  for (; used < 2; ++used) out += " " + *values[used];
  return out;
}

}  // namespace engine
