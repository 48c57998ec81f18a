/*
 * Builds the output file from a plan and reports success only once its digest matches the index
 * and it is flushed to disk. Fetched and local chunks are written at the same time by two sides
 * that share one BuildState, which collects the first step's failures and stops. BuildFile reads
 * that state after both sides have ended.
 */
#include "patch/chunks/build/chunk_builder.h"

#include <thread>
#include <vector>

#include "patch/chunks/build/build_state.h"
#include "patch/chunks/build/local_chunks.h"
#include "patch/chunks/build/local_copy.h"
#include "patch/chunks/build/range_slots.h"
#include "platform/positional_file.h"

namespace chunks {
namespace {

constexpr std::size_t kVerifyBlock = 1u << 20;

// A plan without ranges is purely local and needs neither transports nor addresses.
const char* CheckInputs(const BuildInputs& in) {
  if (!in.index || !in.plan || in.plan->sources.size() != in.index->chunks.size())
    return "the plan does not belong to the index";
  if (!in.plan->ranges.empty() && in.transports.empty()) return "no transfer slot";
  if (!in.plan->ranges.empty() && in.base_urls.empty()) return "no address to fetch chunks from";
  return nullptr;
}

// False means a mismatch, a failed read or a stop; the caller asks the state which one it was.
bool MatchesIndex(const platform::PositionalFile& file, const ChunkIndex& index, BuildState* state) {
  if (file.Size() != static_cast<std::int64_t>(index.file_size)) return false;
  std::vector<unsigned char> block(kVerifyBlock);
  crypto::Sha256 sha;
  for (std::uint64_t at = 0; at < index.file_size;) {
    if (state->ShouldStop()) return false;
    // The last block is cut to what remains: a file of 2.5 MiB is read as 1, 1 and 0.5 MiB.
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), index.file_size - at));
    if (!file.ReadAt(at, block.data(), n)) return false;
    sha.Update(block.data(), n);
    at += n;
  }
  return sha.Final() == index.file_sha256;
}

// Fetches on the slots' threads while this one copies the local chunks.
void FillOutput(const BuildInputs& in, const std::vector<std::uint64_t>& offsets,
                platform::PositionalFile* output, BuildState* state) {
  RangeJob job{in.index, &in.plan->ranges, &offsets, &in.base_urls, output};
  RangeSlots slots(job, state);
  // Declared last, so it is destroyed first: its join waits for the fetches before the slots and
  // the job they use go away. The result of the copy is not needed here, since its failures reach
  // the state.
  std::jthread fetching([&] { slots.Run(in.transports); });
  CopyLocalChunks(*in.index, *in.plan, in.seeds, offsets, output, state);
}

}  // namespace

int BuildFile(const BuildInputs& in, std::string* why) {
  if (const char* bad = CheckInputs(in)) {
    *why = bad;
    return 0;
  }
  platform::PositionalFile output;
  // Update mode matters because chunks planned as in place are not written again.
  if (!output.Open(in.output_path, platform::PositionalFile::Mode::kUpdate) || !output.Resize(in.index->file_size)) {
    *why = "cannot create " + in.output_path;
    return 0;
  }
  BuildState state(in.progress, in.stop);
  FillOutput(in, ChunkOffsets(*in.index), &output, &state);
  if (state.failed() || state.stopped()) {
    *why = state.why();
    return 0;
  }
  if (!MatchesIndex(output, *in.index, &state)) {
    *why = state.stopped() ? "stopped" : "the built file does not match its index";
    return 0;
  }
  if (!output.FlushToDisk()) {
    *why = "cannot flush " + in.output_path;
    return 0;
  }
  return 1;
}

}  // namespace chunks
