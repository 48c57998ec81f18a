// What building one file from its chunk index takes: for every chunk of
// the file, where its bytes come from (already in place in the output file
// of an earlier run, copied from a local file, or fetched), and the fetches
// as single-range requests per pack.
//
// The launcher plans a file that must change like this:
//   PlanInputs in;
//   in.partial_path = <the output file in the temporary folder>;
//   in.seeds = {<the file at the target path>, <other local files>...};
//   BuildPlan plan;
//   if (!PlanBuild(index, in, &plan, &why)) ...;      // only a stop or an unusable index
//   if (!plan.worth_it) ...;                           // fetch the whole-file archive
//   BuildFile(...)                                     // chunk_builder.h
// A damaged file is repaired the same way, with itself as a seed: its good
// chunks are kept, the rest fetched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "patch/chunk_assembly/local_chunks.h"
#include "patch/chunk_assembly/seed_scan.h"
#include "patch/chunk_format/chunk_index.h"

namespace chunks {

// Missing chunks this close together in a pack are fetched by one request,
// with the bytes between them read and dropped: a round trip costs more
// than that many bytes on any link worth patching over.
inline constexpr std::uint64_t kJoinGapBytes = 64 * 1024;
// No request asks for more than this (unless one chunk alone is larger):
// a transfer that is killed or breaks loses what was in flight of its
// request, and every request after it is asked afresh. Half a megabyte
// keeps that loss small beside what a patch fetches, for a round trip per
// half megabyte.
inline constexpr std::uint64_t kMaxRangeBytes = 512 * 1024;
// Above this share of the file's bytes missing, the whole-file archive
// (compressed as one piece, fetched by one request) is the better buy.
inline constexpr unsigned kWorthItMaxMissingPercent = 60;

// Stands for the output file itself in ChunkSource::file.
inline constexpr std::uint32_t kOutputFile = 0xFFFFFFFFu;

struct ChunkSource {
  enum class Kind : std::uint8_t {
    kInPlace,  // the output file already holds it at its offset
    kCopy,     // read from a local file (a seed, or the output file elsewhere)
    kFetch,    // from a pack, through one of BuildPlan::ranges
  };
  Kind kind = Kind::kFetch;
  std::uint32_t file = 0;    // kCopy: position in PlanInputs::seeds, or kOutputFile
  std::uint64_t offset = 0;  // kCopy: where the bytes lie in that file
  // kCopy: placed from the local file's known index without reading it, so
  // the copy pass digests the chunk as it reads it.
  bool check = false;
};

// One missing chunk's stored bytes in a pack, and every place in the file
// that takes its bytes (a chunk that recurs in the file is fetched once).
struct FetchPiece {
  std::uint32_t chunk = 0;              // the index entry that names its pack bytes
  std::vector<std::uint32_t> targets;   // chunk numbers written with its bytes
};

// One "Range: bytes=offset-(offset+length-1)" request on one pack.
struct PackRange {
  std::uint32_t pack = 0;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;            // with the gaps between pieces
  std::vector<FetchPiece> pieces;      // in pack order
};

struct BuildPlan {
  std::vector<ChunkSource> sources;    // one per chunk of the index
  std::vector<PackRange> ranges;       // by pack, then offset
  std::uint64_t fetch_bytes = 0;       // what the ranges fetch, gaps included
  std::uint64_t missing_bytes = 0;     // raw bytes of the distinct chunks fetched
  std::uint64_t in_place_bytes = 0;    // file bytes already in the output file
  std::uint64_t copy_bytes = 0;        // file bytes copied from local files
  bool worth_it = true;                // false: fetch the whole-file archive instead
};

struct PlanInputs {
  // The output file of an earlier run that stopped (it need not exist).
  // Chunks found at their own offsets there are kept; it must not be a seed.
  std::string partial_path;
  // Local files whose chunks are reused: the file at the target path first,
  // then any other. One that is missing or cannot be read is skipped.
  std::vector<std::string> seeds;
  // Asked between blocks read; true ends the plan (PlanBuild returns 0).
  std::function<bool()> stop;
  // Where the seeds' chunks lie when the caller has scanned the seeds
  // already, once for every file it plans (ScanSeeds); `seeds` is then not
  // read, and the build takes the list that scan numbered. Null: PlanBuild
  // scans the seeds itself. Places it holds unread (RecordKnown) give
  // copies the build checks.
  const ChunkLocator* scanned = nullptr;
};

// 1 with `plan` filled; 0 with the reason in `why` when stopped or when
// the index's parameters are unusable. `index` is one ParseIndex accepted
// (its pack numbers and lengths are trusted here). Reads the partial file and the seeds
// a block at a time (memory does not grow with the files' sizes).
int PlanBuild(const ChunkIndex& index, const PlanInputs& inputs, BuildPlan* plan, std::string* why);

}  // namespace chunks
