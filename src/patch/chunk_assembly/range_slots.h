// The pack ranges of a build fetched on a few transfer slots at once: one
// thread per slot, each with its own transport, taking the next range not
// yet taken. A range that fails on one mirror is asked of the next, from
// the byte where the first stopped; mirrors that failed this run are asked
// last, as they are for every other file.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "patch/chunk_assembly/build_plan.h"
#include "patch/chunk_assembly/build_state.h"
#include "patch/chunk_assembly/written_chunks.h"
#include "patch/delivery/mirrors.h"
#include "platform/http_transport.h"
#include "platform/positional_file.h"

namespace chunks {

class RangeFetcher;

struct RangeJob {
  const ChunkIndex* index = nullptr;
  const std::vector<PackRange>* ranges = nullptr;
  const std::vector<std::uint64_t>* chunk_offsets = nullptr;
  const std::vector<std::string>* base_urls = nullptr;  // mirrors, in order
  delivery::Mirrors* mirrors = nullptr;  // the run's knowledge of them, if any
  platform::PositionalFile* output = nullptr;
  WrittenChunks* written = nullptr;  // told of every chunk written
};

// Starts the slots (as many as ranges, at most one per transport) and
// returns once all have ended, telling `written` so; the outcome is in
// `state`.
class RangeSlots {
 public:
  RangeSlots(const RangeJob& job, BuildState* state) : job_(job), state_(state) {
    own_mirrors_.SetBases(*job.base_urls);
  }
  void Run(const std::vector<platform::HttpTransport*>& transports);

 private:
  void RunSlot(platform::HttpTransport* transport);
  bool FetchRange(RangeFetcher& fetcher, const PackRange& range);

  delivery::Mirrors& mirrors() { return job_.mirrors ? *job_.mirrors : own_mirrors_; }

  RangeJob job_;
  BuildState* state_;
  // Without the run's: what this build learns of its own mirrors.
  delivery::Mirrors own_mirrors_;
  std::atomic<std::size_t> next_{0};
};

}  // namespace chunks
