/*
 * Spreads the flushes over up to four threads that draw indices from one shared counter, then
 * reports the earliest path that failed.
 */
#include "patch/install/flush_pass.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/flush_file.h"

namespace install {
namespace {

constexpr std::size_t kThreads = 4;

}  // namespace

bool FlushFiles(const std::vector<std::string>& paths, std::string* failed, const FlushOne& flush) {
  const FlushOne& one = flush ? flush : FlushOne(platform::FlushFileAt);
  // One char per path, not vector<bool>, whose packed bits the threads could not write side by
  // side without a data race.
  std::vector<char> ok(paths.size(), 0);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < paths.size();) ok[i] = one(paths[i]) ? 1 : 0;
  };
  std::vector<std::thread> others;
  for (std::size_t t = 1; t < std::min(kThreads, paths.size()); ++t) others.emplace_back(work);
  work();
  for (std::thread& t : others) t.join();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (ok[i]) continue;
    if (failed) *failed = paths[i];
    return false;
  }
  return true;
}

}  // namespace install
