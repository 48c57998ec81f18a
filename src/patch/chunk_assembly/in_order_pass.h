// The builder's pass over the file front to back, on its own thread while
// the slots fetch. Chunks found locally are copied in: a run of neighbours
// that also lie together in their source is read and written at once.
// Chunks already in place, and fetched ones once a slot has written them,
// are read back. Every byte goes in file order into the whole file's
// SHA-256, so the check against the signed digest reads nothing again.
//
// A copied chunk the plan found by reading its source is not digested
// again on its own: the plan digested those very bytes, and a source that
// changed since shows in the whole file's digest (the build then fails, and
// the caller fetches the archive). One the plan placed from the source's
// known index, unread, is digested as it is read: a local file damaged or
// changed since its version was installed fails the build at that chunk,
// before any of its bytes are written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "patch/chunk_assembly/build_plan.h"
#include "patch/chunk_assembly/build_state.h"
#include "patch/chunk_assembly/written_chunks.h"
#include "platform/crypto.h"
#include "platform/positional_file.h"

namespace chunks {

struct InOrderInputs {
  const ChunkIndex* index = nullptr;
  const BuildPlan* plan = nullptr;
  const std::vector<std::string>* seeds = nullptr;
  const std::vector<std::uint64_t>* chunk_offsets = nullptr;
  WrittenChunks* written = nullptr;
  platform::PositionalFile* output = nullptr;
};

// 1 with the whole file's digest; 0 when a source cannot be read, the
// output cannot be written (the reason given to `state`), or the build
// failed elsewhere or stopped.
int CopyAndDigest(const InOrderInputs& in, BuildState* state, crypto::Sha256Digest* digest);

}  // namespace chunks
