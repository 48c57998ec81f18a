#include "patch/install/replace_check.h"

#include <chrono>
#include <thread>

#include "platform/file_in_use.h"

namespace install {
namespace {

std::string FirstHeld(const std::vector<std::string>& targets, const std::function<bool(const std::string&)>& held) {
  for (const std::string& target : targets)
    if (held(target)) return target;
  return std::string();
}

}  // namespace

std::string FirstHeldTarget(const std::vector<std::string>& targets, const HeldWait& wait) {
  auto held = wait.held ? wait.held : std::function<bool(const std::string&)>(platform::IsFileHeld);
  std::string busy;
  for (int attempt = 0; attempt < wait.tries; ++attempt) {
    if (attempt > 0) {
      if (wait.sleep) {
        wait.sleep(wait.pause_ms);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait.pause_ms));
      }
    }
    if (wait.stop && wait.stop()) return std::string();
    // Only the one that was held is asked again until it lets go; then the
    // whole list once more, since another may have been opened meanwhile.
    if (!busy.empty() && held(busy)) continue;
    busy = FirstHeld(targets, held);
    if (busy.empty()) return busy;
  }
  return busy;
}

}  // namespace install
