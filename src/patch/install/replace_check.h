// Before the first file of a patch is installed, every file it replaces
// must be replaceable: a file another program holds open (the game still
// closing, a scanner) would stop the installation half way, with some files
// new and the rest old. A holder often lets go within a second or two, so
// the check tries again for about five seconds before it gives up.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace install {

struct HeldWait {
  int tries = 11;             // the first at once, then every pause: about 5 s in all
  unsigned pause_ms = 500;
  std::function<bool(const std::string&)> held;  // platform::IsFileHeld by default
  std::function<void(unsigned)> sleep;          // a plain sleep by default
  std::function<bool()> stop;                   // ends the waiting early
};

// The first target still held after the waits; empty when every one can be
// replaced (or a stop came: the caller sees the stop itself).
std::string FirstHeldTarget(const std::vector<std::string>& targets, const HeldWait& wait);

}  // namespace install
