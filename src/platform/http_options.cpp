/*
 * Applies the test override of the rate window to a copy of the caller's options.
 */
#include <algorithm>
#include <atomic>

#include "platform/http_transport.h"

namespace platform {
namespace {
std::atomic<unsigned> g_rate_window_override{0};
}

void OverrideRateWindowForTesting(unsigned milliseconds) { g_rate_window_override = milliseconds; }

HttpOptions EffectiveOptions(const HttpOptions& options) {
  HttpOptions o = options;
  unsigned window = g_rate_window_override.load();
  if (window > 0) {
    o.rate_window_ms = window;
    // With a window of 200, a time-out of 60000 becomes 200 and one of 100 stays.
    o.receive_timeout_ms = std::min(o.receive_timeout_ms, window);
  }
  return o;
}

}  // namespace platform
