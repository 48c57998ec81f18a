// Cuts a stream into content-defined chunks without holding it: a window of
// a few MiB slides over it, and each chunk is handed on with its bytes
// while the whole stream's size and SHA-256 are taken on the way.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>

#include "patch/chunk_format/chunker.h"
#include "patch/manifest/manifest.h"

namespace patchset {

// Called for each chunk in stream order; false stops the walk.
using ChunkVisitor = std::function<bool(std::string_view chunk, std::string* error)>;

bool ForEachChunk(std::istream& in, const chunks::ChunkerParams& params, const ChunkVisitor& visit,
                  manifest::FileDigest* whole, std::string* error);

}  // namespace patchset
