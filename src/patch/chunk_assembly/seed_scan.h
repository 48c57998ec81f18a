// The scan of the player's local files for the chunks that several files
// planned together seek: each local file is read once for them all.
#pragma once

#include <string>
#include <vector>

#include "patch/chunk_assembly/local_chunks.h"
#include "patch/chunk_format/chunker.h"

namespace chunks {

// Cuts each of `seeds` once with `params` and records in `locator` where
// every chunk it wants lies (numbered by position in `seeds`), until all
// are found. Two files are cut at a time, one on each of two threads; what
// is recorded is what a scan of one file after another records (a chunk
// found in several places, at the earliest). An empty path in `seeds` is
// passed over (it keeps the numbers of the others). 0 when stopped.
int ScanSeeds(const ChunkerParams& params, const std::vector<std::string>& seeds, const StopCheck& stop,
              ChunkLocator* locator);

}  // namespace chunks
