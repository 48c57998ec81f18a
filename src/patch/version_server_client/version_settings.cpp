/*
 * Each getter returns its atomic override when that is above 0 and the built-in constant
 * otherwise, so a negative override also selects the constant.
 */
#include "patch/version_server_client/version_settings.h"

#include <atomic>

namespace {
std::atomic<int> g_port{0};
std::atomic<long> g_wait_ms{0};
}  // namespace

int VersionServerPort() {
  int p = g_port.load();
  return p > 0 ? p : kVersionServerPort;
}

long VersionWaitMilliseconds() {
  long w = g_wait_ms.load();
  return w > 0 ? w : kVersionWaitMilliseconds;
}

void OverrideVersionServerPortForTesting(int port) { g_port.store(port); }
void OverrideVersionWaitForTesting(long milliseconds) { g_wait_ms.store(milliseconds); }
