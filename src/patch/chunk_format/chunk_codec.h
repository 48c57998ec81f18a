// One chunk as a pack stores it: as is, or as one zstd frame where that is
// smaller. Decoding checks the chunk's digest, so a pack that a cache or a
// mirror changed yields nothing.
#pragma once

#include <string>
#include <string_view>

#include "patch/chunk_format/chunk_index.h"

namespace chunks {

// The stored form of `raw` and its codec: zstd only when its frame is
// smaller than `raw`.
Codec EncodeChunk(std::string_view raw, std::string* stored);

// True with `raw` holding the chunk's bytes when `stored` decodes (per the
// entry's codec) to exactly entry.length bytes whose SHA-256 is entry.sha256.
bool DecodeChunk(const ChunkEntry& entry, std::string_view stored, std::string* raw);

}  // namespace chunks
