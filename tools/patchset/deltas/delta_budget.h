// What a player holding `base` would fetch for `target` without a delta:
// the archive, or the chunks of the file missing from the base's copy and
// the index, when both versions bound the file to chunk indexes. A delta is
// kept only when it saves at least a sixteenth: one that saves a few bytes
// (a file rewritten whole) is not worth its room in the tree and the read
// of the player's copy.
#pragma once

#include <cstdint>
#include <string>

#include "deltas/delta_writer.h"

namespace patchset {

std::uint64_t DeltaBudget(const std::string& tree, const DeltaTarget& target, const DeltaBase& base);

}  // namespace patchset
