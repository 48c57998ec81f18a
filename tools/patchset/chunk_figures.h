// What the chunk store would save each earlier version's players, worked
// out by a dry run without writing anything: for every file of the new
// version that would be bound to a chunk index and that a player must
// replace, the bytes of the packs it lacks (chunks that none of its own
// bound files hold, by the indexes of its version's manifest) plus the
// index itself. A file mostly missing is fetched whole, as the launcher does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client_files.h"
#include "client_path.h"
#include "published_version.h"
#include "tree_history.h"

namespace patchset {

struct ChunkCost {
  int from_version = 0;
  std::uint64_t files = 0;        // built from chunks
  std::uint64_t pack_bytes = 0;   // stored bytes of the chunks the player lacks
  std::uint64_t index_bytes = 0;  // of those files' indexes
  std::uint64_t whole = 0;        // files that must change but are mostly missing: fetched whole
};

struct ChunkCostInput {
  std::string tree;
  const TreeHistory* history = nullptr;
  const PublishedVersion* next = nullptr;        // the version worked out
  const std::vector<ClientFile>* files = nullptr;  // its whole client
  const CodePage* code_page = nullptr;
  std::uint64_t threshold = 0;  // files of at least this many bytes get chunks; 0: none
};

// One cost per earlier version, as DownloadFigures counts them. False with
// `error` when a file cannot be cut or the store cannot be read.
bool ChunkCosts(const ChunkCostInput& in, std::vector<ChunkCost>* out, std::string* error);

// "with the chunk store, a player at version N fetches ..." lines.
std::string ChunkCostsText(const std::vector<ChunkCost>& costs);

}  // namespace patchset

struct PatchSetOptions;

namespace patchset {

// A signed dry run's lines of ChunkCostsText appended to `report`; nothing
// for a real publication (which reports what it stored) or an unsigned one.
bool AddDryRunChunkCosts(const PatchSetOptions& o, const std::vector<ClientFile>& files, const PublishedVersion& next,
                         const TreeHistory& history, std::string* report, std::string* error);

}  // namespace patchset
