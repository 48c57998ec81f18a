// What the chunk store of a tree already publishes: every chunk that a
// published pack holds (found through the indexes that the signed
// manifests in ROOT/lists/ bind, since a pack is only ever reached through
// a bound index), and the bindings of the newest manifest, which an
// unchanged file takes over without being cut again.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "patch/chunk_format/chunk_index.h"
#include "patch/manifest/manifest.h"

namespace patchset {

// Where a published chunk lies. Kept for every chunk of the store, so
// small: its pack is a position in PublishedChunks::packs.
struct ChunkPlace {
  std::uint32_t pack = 0;
  std::uint32_t stored_length = 0;
  std::uint64_t offset = 0;
  chunks::Codec codec = chunks::Codec::kStored;
};

struct PublishedChunks {
  std::map<crypto::Sha256Digest, ChunkPlace> places;  // by the chunk's SHA-256
  std::vector<chunks::PackRef> packs;                 // every pack a place names, once
  // The newest manifest's bindings by installed path, with the size of the
  // file each index describes.
  std::map<std::string, manifest::ChunkBinding> newest_bindings;
  std::map<std::string, std::uint64_t> newest_file_sizes;

  // Adds every chunk of `index` not known yet.
  void AddIndex(const chunks::ChunkIndex& index);
  // Adds one chunk that `pack` holds, unless it is known.
  void Add(const crypto::Sha256Digest& chunk, const chunks::PackRef& pack, std::uint64_t offset,
           std::uint32_t stored_length, chunks::Codec codec);
  const ChunkPlace* Find(const crypto::Sha256Digest& chunk) const;

 private:
  std::uint32_t PackNumber(const chunks::PackRef& pack);
  std::map<crypto::Sha256Digest, std::uint32_t> pack_numbers_;
};

// Reads lists/<N>.manifest of every version the tree publishes (those with
// a list: a manifest left by a publication that failed before its list
// appeared vouches for nothing) and every index they bind. A manifest or an index
// that does not read, or an index whose bytes differ from its binding, is
// an error: the store would otherwise point new indexes at packs that may
// not be what they claim.
bool ReadPublishedChunks(const std::string& tree, const std::set<int>& versions, PublishedChunks* out,
                         std::string* error);

}  // namespace patchset
