#include "patch/engine/step_yield.h"

#include <chrono>
#include <thread>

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

}  // namespace engine
