/*
 * Runs a plan in two parallel halves: slots fetch ranges into the output file while the calling
 * thread copies and digests in file order. They meet in WrittenChunks, which tells the walk when a
 * fetched chunk can be read back, and in BuildState, which carries a failure or stop from either
 * half to the other. The result counts only once both halves are done and the size and digest
 * match.
 */
#include "patch/chunk_assembly/chunk_builder.h"

#include <thread>
#include <vector>

#include "patch/chunk_assembly/build_state.h"
#include "patch/chunk_assembly/in_order_pass.h"
#include "patch/chunk_assembly/local_chunks.h"
#include "patch/chunk_assembly/range_slots.h"
#include "platform/positional_file.h"

namespace chunks {
namespace {

const char* CheckInputs(const BuildInputs& in) {
  if (!in.index || !in.plan || in.plan->sources.size() != in.index->chunks.size())
    return "the plan does not belong to the index";
  if (!in.plan->ranges.empty() && in.transports.empty()) return "no transfer slot";
  if (!in.plan->ranges.empty() && in.base_urls.empty()) return "no address to fetch chunks from";
  return nullptr;
}

// Fetches on the slots' threads while this one walks the file in order,
// copying local chunks in and digesting every byte.
int FillAndDigest(const BuildInputs& in, platform::PositionalFile* output, BuildState* state,
                  crypto::Sha256Digest* digest) {
  const std::vector<std::uint64_t> offsets = ChunkOffsets(*in.index);
  WrittenChunks written(in.index->chunks.size());
  RangeJob job{in.index, &in.plan->ranges, &offsets, &in.base_urls, in.mirrors, output, &written};
  RangeSlots slots(job, state);
  // Declared last, so it is joined first on return, while the job, offsets and written chunks its
  // thread uses still exist.
  std::jthread fetching([&] { slots.Run(in.transports); });
  InOrderInputs walk{in.index, in.plan, &in.seeds, &offsets, &written, output};
  return CopyAndDigest(walk, state, digest);
}

}  // namespace

int BuildFile(const BuildInputs& in, std::string* why, BuildFailure* failure) {
  BuildFailure ignored;
  BuildFailure& kind = failure ? *failure : ignored;
  // Bad inputs and the final mismatch keep this kind; the branches for the output and the shared
  // state set their own.
  kind = BuildFailure::kOther;
  if (const char* bad = CheckInputs(in)) {
    *why = bad;
    return 0;
  }
  platform::PositionalFile output;
  // The plan's in-place chunks are read back from this file, so it is opened for update, keeping
  // what an earlier run wrote.
  if (!output.Open(in.output_path, platform::PositionalFile::Mode::kUpdate) || !output.Resize(in.index->file_size)) {
    *why = "cannot create " + in.output_path;
    kind = BuildFailure::kOutput;
    return 0;
  }
  BuildState state(in.progress, in.stop);
  crypto::Sha256Digest digest{};
  const int filled = FillAndDigest(in, &output, &state, &digest);
  // The fetching thread has been joined by now. A stop seen late fails the build even if the walk
  // reached the end.
  if (state.failed() || state.stopped() || !filled) {
    *why = state.why();
    kind = state.failure();
    return 0;
  }
  // A local file that changed since the plan shows here: the archive mends it.
  if (output.Size() != static_cast<std::int64_t>(in.index->file_size) || digest != in.index->file_sha256) {
    *why = "the built file does not match its index";
    return 0;
  }
  kind = BuildFailure::kNone;
  return 1;
}

}  // namespace chunks
