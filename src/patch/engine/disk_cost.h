// What one file of a patch takes on the drive before it is installed, by
// the way it arrives: a whole archive is kept (behind its transfer header)
// beside the file it unpacks to; a file built from a delta keeps the delta
// beside the file; one built from chunks writes the file and keeps what its
// plan fetches (its index among it). Whole clusters of the drive each, in
// 64 bits: a patch of 8 GiB is an ordinary one.
#pragma once

#include <cstdint>

namespace diskcost {

enum class Way { kWhole, kDelta, kChunks };

struct FileWay {
  Way way = Way::kWhole;
  std::uint64_t fetched = 0;    // the archive, the delta, or the bytes the chunk plan fetches
  std::uint64_t installed = 0;  // the file it makes
};

std::uint64_t Cost(const FileWay& file, std::uint64_t cluster);

}  // namespace diskcost
