#include "patch/chunk_assembly/build_state.h"

namespace chunks {

bool BuildState::ShouldStop() {
  if (failed_ || stopped_) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  if (stop_ && stop_()) stopped_ = true;
  return stopped_;
}

void BuildState::AddFetched(std::uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  fetched_ += bytes;
  if (progress_) progress_(fetched_);
}

void BuildState::Fail(const std::string& why, BuildFailure kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failed_) return;
  why_ = why;
  kind_ = kind;
  failed_ = true;
}

BuildFailure BuildState::failure() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopped_ ? BuildFailure::kNone : kind_;
}

std::string BuildState::why() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A stop decides what the caller does next (it ends the run), whatever
  // else went wrong meanwhile; the next run plans again.
  return stopped_ ? "stopped" : why_;
}

}  // namespace chunks
