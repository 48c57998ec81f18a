// Builds the chunk index of one file as its chunks go by: a chunk that a
// published pack (or an earlier file of this version) holds is pointed at
// there; every other one is stored once, zstd-compressed where smaller, in
// the one new pack of this file, in file order.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "chunk_store/pack_writer.h"
#include "chunk_store/published_chunks.h"
#include "patch/chunk_format/chunk_index.h"
#include "patch/manifest/manifest.h"

namespace patchset {

struct ChunkFigures {
  std::uint64_t files = 0;        // files cut this run
  std::uint64_t reused = 0;       // unchanged files that kept their binding
  std::uint64_t packs = 0;        // new packs
  std::uint64_t new_chunks = 0;
  std::uint64_t new_bytes = 0;    // of the new chunks, as the file holds them
  std::uint64_t stored_bytes = 0; // of the new chunks, as the packs hold them
};

class FileIndexBuilder {
 public:
  // `store` is ROOT/files/.chunks; `known` gains this file's new chunks once
  // its pack is placed.
  FileIndexBuilder(const std::filesystem::path& store, const chunks::ChunkerParams& params, PublishedChunks* known,
                   ChunkFigures* figures);

  // Room for the entries of a file of this size, so that a big file's
  // index does not grow by doubling.
  void Reserve(std::uint64_t file_size);
  bool Add(std::string_view chunk, std::string* error);
  // Places the pack (if any chunk was new) and the index, and binds
  // `installed_path` to the index.
  bool Finish(const manifest::FileDigest& file, const std::string& installed_path, manifest::ChunkBinding* binding,
              std::string* error);

 private:
  std::uint32_t PackNumber(const chunks::PackRef& pack);
  bool StoreNew(std::string_view chunk, chunks::ChunkEntry* entry, std::string* error);
  bool PlaceIndex(const std::string& bytes, std::string* error);

  std::filesystem::path store_;
  PublishedChunks* known_;
  ChunkFigures* figures_;
  chunks::ChunkIndex index_;
  std::map<crypto::Sha256Digest, std::uint32_t> pack_numbers_;
  static constexpr std::uint32_t kNoPack = ~0u;
  std::uint32_t new_pack_ = kNoPack;
  // This file's new chunks, by their first place in index_.chunks (a few
  // bytes each: a big file has hundreds of thousands).
  std::map<crypto::Sha256Digest, std::uint32_t> fresh_;
  PackWriter pack_;
};

}  // namespace patchset
