// Which chunks the transfer slots have written into the output file so far,
// for the builder's in-order pass to wait on: it digests the file front to
// back and must not read a fetched chunk's place before its bytes are there.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "patch/chunk_assembly/build_state.h"

namespace chunks {

class WrittenChunks {
 public:
  explicit WrittenChunks(std::size_t chunk_count) : written_(chunk_count, false) {}

  // Chunk `chunk` is written and checked (from a slot's thread).
  void Written(std::uint32_t chunk);
  // Every slot has ended: a chunk not written by now never will be.
  void SlotsEnded();
  // True once `chunk` is written; false when the build fails or stops, or
  // the slots ended without writing it.
  bool WaitFor(std::uint32_t chunk, BuildState* state);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<bool> written_;
  bool ended_ = false;
};

}  // namespace chunks
