/*
 * Answers whether a file is held, from the test function when one is set, else from the system.
 */
#include "platform/file_in_use.h"

namespace platform {

bool SystemIsFileHeld(const std::string& path);

namespace {

// Built on first use, so it does not depend on static initialisation order.
std::function<bool(const std::string&)>& HeldForTest() {
  static std::function<bool(const std::string&)> held;
  return held;
}

}  // namespace

void SetFileHeldForTest(std::function<bool(const std::string&)> held) { HeldForTest() = std::move(held); }

bool IsFileHeld(const std::string& path) {
  if (HeldForTest()) return HeldForTest()(path);
  return SystemIsFileHeld(path);
}

}  // namespace platform
