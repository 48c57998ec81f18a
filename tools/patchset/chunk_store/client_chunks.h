// The chunk store's part of a publication: every file of the client of at
// least the threshold size is bound to a chunk index under
// ROOT/files/.chunks/, new chunks go into one new pack per file, and
// nothing already in the store is written again.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "chunk_store/file_index_builder.h"
#include "client_files.h"
#include "patch/manifest/manifest.h"

namespace patchset {

inline constexpr std::uint64_t kDefaultChunkThreshold = 1u << 20;

struct ClientChunkInput {
  std::string tree;
  std::set<int> published;  // the versions the tree publishes (with a list) before this one
  std::uint64_t threshold = kDefaultChunkThreshold;
  const std::vector<ClientFile>* files = nullptr;  // the whole client of the version
  // Files that differ from --previous; null without --previous (every file
  // is then cut, though chunks the store holds are still not stored again).
  const std::set<const ClientFile*>* changed = nullptr;
};

// The chunk store lives in the tree's files/ folder, beside the archives:
// a client folder of that name would mix its archives into the store.
bool RefuseChunkStoreCollision(const std::vector<ClientFile>& files, std::string* error);

// Bindings in the order of `files`.
bool PublishClientChunks(const ClientChunkInput& in, std::vector<manifest::ChunkBinding>* bindings,
                         ChunkFigures* figures, std::string* error);

std::string ChunkFiguresText(const ChunkFigures& figures);

}  // namespace patchset
