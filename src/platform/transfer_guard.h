// The pace a transfer must keep, shared by both transports: a gap without
// any byte longer than the receive time-out, or an average rate below the
// minimum over a whole window, ends it. Only the time spent waiting for the
// network is counted (the transport adds it up around its blocking calls),
// so a reader that pauses between blocks is never taken for a slow server.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/http_transport.h"

namespace platform {

class TransferGuard {
 public:
  explicit TransferGuard(const HttpOptions& options)
      : gap_ms_(options.receive_timeout_ms),
        window_ms_(options.rate_window_ms),
        min_rate_(options.min_bytes_per_second) {}

  // A new request: nothing waited, nothing received.
  void Restart() {
    gap_ = window_ = 0;
    window_bytes_ = 0;
    too_slow_ = false;
  }
  // `waited_ms` spent waiting for the network, in which `bytes` arrived.
  void Account(std::uint64_t waited_ms, std::uint64_t bytes) {
    gap_ = bytes ? 0 : gap_ + waited_ms;
    window_ += waited_ms;
    window_bytes_ += bytes;
    if (window_ms_ == 0 || window_ < window_ms_) return;
    too_slow_ = too_slow_ || window_bytes_ * 1000 < static_cast<std::uint64_t>(min_rate_) * window_;
    window_ = 0;
    window_bytes_ = 0;
  }
  bool Failed() const { return too_slow_ || (gap_ms_ && gap_ > gap_ms_); }

  static std::uint64_t NowMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }

 private:
  std::uint64_t gap_ms_, window_ms_, min_rate_;
  std::uint64_t gap_ = 0, window_ = 0, window_bytes_ = 0;
  bool too_slow_ = false;
};

}  // namespace platform
