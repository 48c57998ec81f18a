// The chunks a build takes from local files: each read from its place in
// a seed (or elsewhere in the output file), checked against its digest
// again (a seed may have changed since it was planned) and written at its
// own offset in the output file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "patch/chunks/build/build_plan.h"
#include "patch/chunks/build/build_state.h"
#include "platform/positional_file.h"

namespace chunks {

// False (with the reason given to `state`) when a seed cannot be read, a
// chunk no longer matches or the output cannot be written; false without
// one when stopped.
bool CopyLocalChunks(const ChunkIndex& index, const BuildPlan& plan, const std::vector<std::string>& seeds,
                     const std::vector<std::uint64_t>& chunk_offsets, platform::PositionalFile* output,
                     BuildState* state);

}  // namespace chunks
