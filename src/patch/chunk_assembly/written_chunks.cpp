#include "patch/chunk_assembly/written_chunks.h"

#include <chrono>

namespace chunks {

void WrittenChunks::Written(std::uint32_t chunk) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    written_[chunk] = true;
  }
  changed_.notify_all();
}

void WrittenChunks::SlotsEnded() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

bool WrittenChunks::WaitFor(std::uint32_t chunk, BuildState* state) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // A failure or a stop is noticed within the wait's bound, not
      // signalled: the state's callbacks must not run under this lock.
      changed_.wait_for(lock, std::chrono::milliseconds(50), [&] { return written_[chunk] || ended_; });
      if (written_[chunk]) return true;
      if (ended_) return false;
    }
    if (state->ShouldStop()) return false;
  }
}

}  // namespace chunks
