// The download speed limit: every transfer of the run takes its bytes from
// one pace, so the limit holds for all of them together. A reader asks how
// large a block it may read, reads, and then reports what it got; the
// report waits for as long as the bytes were early. 0 is no limit, and the
// limit may change while transfers run (the player sets it from the menu).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace delivery {

class Pace {
 public:
  using Clock = std::chrono::steady_clock;

  void SetRate(std::uint64_t bytes_per_second);
  std::uint64_t Rate() const { return rate_.load(); }

  // The most one read should ask for: a tenth of a second's bytes under a
  // limit (at least 1 KiB), so one block never bursts far past it.
  std::uint32_t BlockFor(std::uint32_t wanted) const;
  // `bytes` arrived on some transfer: returns once they are within the rate.
  void Took(std::uint64_t bytes);

 private:
  std::atomic<std::uint64_t> rate_{0};
  std::mutex mutex_;
  // When the bytes taken so far have been paid for at the rate.
  Clock::time_point paid_until_{};
};

}  // namespace delivery
