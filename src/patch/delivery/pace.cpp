#include "patch/delivery/pace.h"

#include <algorithm>
#include <thread>

namespace delivery {
namespace {

// How far ahead of the rate the transfers may run: short, so that no second
// brings much more than the limit, long enough to absorb a sleep's slack.
constexpr auto kAllowance = std::chrono::milliseconds(50);

}  // namespace

void Pace::SetRate(std::uint64_t bytes_per_second) {
  std::lock_guard<std::mutex> lock(mutex_);
  rate_ = bytes_per_second;
  paid_until_ = Clock::now();
}

std::uint32_t Pace::BlockFor(std::uint32_t wanted) const {
  std::uint64_t rate = rate_.load();
  if (rate == 0) return wanted;
  std::uint64_t block = std::max<std::uint64_t>(rate / 10, 1024);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(wanted, block));
}

void Pace::Took(std::uint64_t bytes) {
  std::uint64_t rate = rate_.load();
  if (rate == 0 || bytes == 0) return;
  Clock::time_point wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const Clock::time_point now = Clock::now();
    // Idle time is not saved up: a pause does not buy a burst afterwards.
    if (paid_until_ < now - kAllowance) paid_until_ = now - kAllowance;
    paid_until_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        static_cast<double>(bytes) / static_cast<double>(rate)));
    wake = paid_until_ - kAllowance;
  }
  if (wake > Clock::now()) std::this_thread::sleep_until(wake);
}

}  // namespace delivery
