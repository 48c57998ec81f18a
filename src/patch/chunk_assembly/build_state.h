// What the threads of one build share: the caller's progress and stop
// callbacks (called one at a time, whichever thread asks), the bytes
// fetched so far, and the first failure, which stops every other thread
// at its next block.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "patch/chunk_assembly/build_failure.h"

namespace chunks {

class BuildState {
 public:
  BuildState(std::function<void(std::uint64_t)> progress, std::function<bool()> stop)
      : progress_(std::move(progress)), stop_(std::move(stop)) {}

  // True once the build failed or the caller asked to stop.
  bool ShouldStop();
  void AddFetched(std::uint64_t bytes);
  // The first reason given is kept, with its kind.
  void Fail(const std::string& why, BuildFailure kind = BuildFailure::kOther);

  bool failed() const { return failed_; }
  bool stopped() const { return stopped_; }
  std::string why() const;
  // kNone unless failed(); a stop is no failure of either kind.
  BuildFailure failure() const;

 private:
  std::function<void(std::uint64_t)> progress_;
  std::function<bool()> stop_;
  mutable std::mutex mutex_;
  std::atomic<bool> failed_{false};
  std::atomic<bool> stopped_{false};
  std::uint64_t fetched_ = 0;
  std::string why_;
  BuildFailure kind_ = BuildFailure::kNone;
};

}  // namespace chunks
