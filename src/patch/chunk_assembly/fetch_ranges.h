// Turning the chunks a build must fetch into as few single-range requests
// as sensible: one piece per distinct chunk (a chunk that recurs in the
// file is fetched once and written at each place), pieces ordered as their
// pack stores them, neighbours in one range, and pieces separated by at
// most kJoinGapBytes of other chunks joined too.
#pragma once

#include <vector>

#include "patch/chunk_assembly/build_plan.h"

namespace chunks {

// Ranges for the chunks marked kFetch in `sources`.
std::vector<PackRange> GroupFetches(const ChunkIndex& index, const std::vector<ChunkSource>& sources,
                                    std::uint64_t join_gap);

}  // namespace chunks
