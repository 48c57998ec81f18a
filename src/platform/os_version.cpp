/*
 * Answers with the forced number when it is 0 or more, and otherwise asks the system on each call.
 */
#include "platform/os_version.h"

#include <atomic>

namespace platform {

int SystemOsMajorVersion();

namespace {
std::atomic<int> g_override{-1};
}

void OverrideOsMajorVersion(int major) { g_override.store(major); }

int OsMajorVersion() {
  int forced = g_override.load();
  return forced >= 0 ? forced : SystemOsMajorVersion();
}

}  // namespace platform
