/*
 * Works out, without writing anything, where each chunk of the output file will come from.
 * PlanBuild resets the plan, marks chunks already in place, looks for the rest in the seeds, and
 * groups what is still missing into ranges to fetch. The locator carries the finds from the scans
 * to ChooseSources, so the steps must keep this order.
 */
#include "patch/chunks/build/build_plan.h"

#include "patch/chunks/build/fetch_ranges.h"
#include "patch/chunks/build/local_chunks.h"

namespace chunks {
namespace {

// Chunks already at their offsets in the output file; they also serve as
// copies for the places of the file that repeat them.
bool MarkInPlace(const ChunkIndex& index, const PlanInputs& in, const std::vector<std::uint64_t>& offsets,
                 BuildPlan* plan, ChunkLocator* locator) {
  if (in.partial_path.empty()) return true;
  std::vector<bool> in_place;
  if (FindInPlace(index, in.partial_path, in.stop, &in_place) == ScanResult::kStopped) return false;
  for (std::size_t i = 0; i < index.chunks.size(); ++i) {
    if (!in_place[i]) continue;
    plan->sources[i].kind = ChunkSource::Kind::kInPlace;
    // If chunks 2 and 5 share a digest and only 2 is in place, the locator lets chunk 5 be copied
    // from the output file itself.
    locator->Want(index.chunks[i].sha256);
    locator->Found(index.chunks[i].sha256, {kOutputFile, offsets[i]});
  }
  return true;
}

bool ScanSeeds(const ChunkIndex& index, const PlanInputs& in, ChunkLocator* locator) {
  Chunker chunker(index.params);
  // The index s is recorded as the file of each find, so it must stay the seed's position in the
  // list.
  for (std::uint32_t s = 0; s < in.seeds.size() && !locator->AllFound(); ++s) {
    // A seed that is missing or cannot be read only gives nothing.
    if (ScanLocalFile(chunker, in.seeds[s], s, in.stop, locator) == ScanResult::kStopped) return false;
  }
  return true;
}

// A chunk found nowhere keeps its default source, which AddFetches then hands to GroupFetches.
void ChooseSources(const ChunkIndex& index, const ChunkLocator& locator, BuildPlan* plan) {
  for (std::size_t i = 0; i < index.chunks.size(); ++i) {
    ChunkSource& source = plan->sources[i];
    if (source.kind == ChunkSource::Kind::kInPlace) {
      plan->in_place_bytes += index.chunks[i].length;
    } else if (const LocalChunk* local = locator.Find(index.chunks[i].sha256)) {
      source = {ChunkSource::Kind::kCopy, local->file, local->offset};
      plan->copy_bytes += index.chunks[i].length;
    }
  }
}

void AddFetches(const ChunkIndex& index, BuildPlan* plan) {
  plan->ranges = GroupFetches(index, plan->sources, kJoinGapBytes);
  for (const PackRange& range : plan->ranges) {
    plan->fetch_bytes += range.length;
    for (const FetchPiece& piece : range.pieces) plan->missing_bytes += index.chunks[piece.chunk].length;
  }
  // Multiplying both sides avoids integer division. An empty file gives 0 <= 0 and counts as worth
  // it; PlanBuild returns 1 either way.
  plan->worth_it = plan->missing_bytes * 100 <= index.file_size * kWorthItMaxMissingPercent;
}

}  // namespace

int PlanBuild(const ChunkIndex& index, const PlanInputs& inputs, BuildPlan* plan, std::string* why) {
  *plan = BuildPlan();
  if (!ValidParams(index.params)) {
    *why = "the chunk index's parameters are unusable";
    return 0;
  }
  plan->sources.assign(index.chunks.size(), ChunkSource());
  const std::vector<std::uint64_t> offsets = ChunkOffsets(index);
  ChunkLocator locator;
  if (!MarkInPlace(index, inputs, offsets, plan, &locator)) {
    *why = "stopped";
    return 0;
  }
  // The wants must be registered before the seeds are scanned, because that scan ends as soon as
  // the locator has everything it was asked for.
  for (std::size_t i = 0; i < index.chunks.size(); ++i) {
    if (plan->sources[i].kind != ChunkSource::Kind::kInPlace) locator.Want(index.chunks[i].sha256);
  }
  if (!ScanSeeds(index, inputs, &locator)) {
    *why = "stopped";
    return 0;
  }
  ChooseSources(index, locator, plan);
  AddFetches(index, plan);
  return 1;
}

}  // namespace chunks
