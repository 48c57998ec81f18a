/*
 * Starts every chunk as a fetch and then downgrades what can be had locally. The output file is
 * checked first, and its hits fill one locator. The seeds fill a second, through a scan here or
 * one the caller did before. Only when both are complete is each remaining chunk given its source,
 * and what still has none is grouped into ranges.
 */
#include "patch/chunk_assembly/build_plan.h"

#include "patch/chunk_assembly/fetch_ranges.h"
#include "patch/chunk_assembly/local_chunks.h"
#include "patch/chunk_assembly/seed_scan.h"

namespace chunks {
namespace {

// Chunks already at their offsets in the output file; they also serve as
// copies for the places of the file that repeat them (`in_place` records
// where they lie).
bool MarkInPlace(const ChunkIndex& index, const PlanInputs& in, const std::vector<std::uint64_t>& offsets,
                 BuildPlan* plan, ChunkLocator* in_place) {
  if (in.partial_path.empty()) return true;
  std::vector<bool> found;
  // Only a stop ends the plan. A missing or unreadable output file just leaves its remaining
  // chunks unfound, to be copied or fetched.
  if (FindInPlace(index, in.partial_path, in.stop, &found) == ScanResult::kStopped) return false;
  for (std::size_t i = 0; i < index.chunks.size(); ++i) {
    if (!found[i]) continue;
    plan->sources[i].kind = ChunkSource::Kind::kInPlace;
    in_place->Want(index.chunks[i].sha256, index.chunks[i].length);
    in_place->Found(index.chunks[i].sha256, {kOutputFile, offsets[i]});
  }
  return true;
}

void ChooseSources(const ChunkIndex& index, const ChunkLocator& in_place, const ChunkLocator& seeds,
                   BuildPlan* plan) {
  for (std::size_t i = 0; i < index.chunks.size(); ++i) {
    ChunkSource& source = plan->sources[i];
    if (source.kind == ChunkSource::Kind::kInPlace) {
      plan->in_place_bytes += index.chunks[i].length;
      continue;
    }
    // The output file is asked before the seeds, so a chunk that repeats one already in place is
    // copied within the output.
    const LocalChunk* local = in_place.Find(index.chunks[i].sha256);
    if (!local) local = seeds.Find(index.chunks[i].sha256);
    if (local) {
      source = {ChunkSource::Kind::kCopy, local->file, local->offset, local->unread};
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
  // The distinct chunks' raw bytes count here, not the gaps: for a file of 1000 bytes, 600 missing
  // is still worth it (60000 <= 60000), 601 is not. An empty file passes with 0 <= 0.
  plan->worth_it = plan->missing_bytes * 100 <= index.file_size * kWorthItMaxMissingPercent;
}

}  // namespace

int PlanBuild(const ChunkIndex& index, const PlanInputs& inputs, BuildPlan* plan, std::string* why) {
  *plan = BuildPlan();
  if (!ValidParams(index.params)) {
    *why = "the chunk index's parameters are unusable";
    return 0;
  }
  // A default source is kFetch, so a chunk no later step claims is fetched.
  plan->sources.assign(index.chunks.size(), ChunkSource());
  const std::vector<std::uint64_t> offsets = ChunkOffsets(index);
  ChunkLocator in_place;
  if (!MarkInPlace(index, inputs, offsets, plan, &in_place)) {
    *why = "stopped";
    return 0;
  }
  ChunkLocator own_scan;
  if (!inputs.scanned) {
    for (std::size_t i = 0; i < index.chunks.size(); ++i) {
      const crypto::Sha256Digest& d = index.chunks[i].sha256;
      // Digests the output file already holds are not sought in the seeds, since ChooseSources
      // would never use the place found.
      if (plan->sources[i].kind != ChunkSource::Kind::kInPlace && !in_place.Find(d)) own_scan.Want(d, index.chunks[i].length);
    }
    if (!ScanSeeds(index.params, inputs.seeds, inputs.stop, &own_scan)) {
      *why = "stopped";
      return 0;
    }
  }
  ChooseSources(index, in_place, inputs.scanned ? *inputs.scanned : own_scan, plan);
  AddFetches(index, plan);
  return 1;
}

}  // namespace chunks
