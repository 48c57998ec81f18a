// The chunk index of one published file: the parameters its chunks were
// cut with, the file's size and SHA-256, the packs its chunks lie in and,
// in file order, every chunk with its digest, its length and where it lies.
// An index is named by its own SHA-256 (".chunks/<hex>.index" under the file
// base) and never changes; the signed manifest binds each installed file to
// its index by that name, size and digest.
//
// The layout, byte by byte: docs/formats/chunk-index.md; a pack
// (".chunks/<hex>.pack", the stored chunks one after another):
// docs/formats/pack.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "patch/chunk_format/chunker.h"
#include "platform/crypto.h"

namespace chunks {

enum class Codec : std::uint8_t { kStored = 0, kZstd = 1 };

struct PackRef {
  crypto::Sha256Digest sha256{};
  std::uint64_t size = 0;
  bool operator==(const PackRef&) const = default;
};

struct ChunkEntry {
  crypto::Sha256Digest sha256{};  // of the chunk's own bytes, as the file holds them
  std::uint32_t length = 0;
  std::uint32_t pack = 0;          // position in ChunkIndex::packs
  std::uint64_t pack_offset = 0;
  std::uint32_t stored_length = 0;
  Codec codec = Codec::kStored;
  bool operator==(const ChunkEntry&) const = default;
};

struct ChunkIndex {
  ChunkerParams params;
  std::uint64_t file_size = 0;
  crypto::Sha256Digest file_sha256{};
  std::vector<PackRef> packs;
  std::vector<ChunkEntry> chunks;
  bool operator==(const ChunkIndex&) const = default;
};

// Largest index a launcher reads (a 2 GiB file of 4 KiB chunks fits).
inline constexpr std::uint64_t kMaxIndexBytes = 48ull << 20;
// Largest file an index may describe.
inline constexpr std::uint64_t kMaxFileBytes = 1ull << 40;

std::string FormatIndex(const ChunkIndex& index);

// 1 with `out` filled, 0 with the reason in `why`. Refuses what a sound
// publisher never writes: invalid parameters, chunk lengths outside the
// parameters (the last chunk may be shorter than min_size), lengths that
// do not add up to the file size, a pack number or a stored range outside
// its pack, a stored length above what the codec can give for the chunk
// (as is: exactly its length; zstd: 1 byte up to one less than its length,
// since a frame is kept only where smaller), an unknown codec, a file above
// kMaxFileBytes, trailing bytes, anything above kMaxIndexBytes.
int ParseIndex(std::string_view bytes, ChunkIndex* out, std::string* why);

// Paths under the file base address, "/" separated.
std::string IndexPath(const crypto::Sha256Digest& index_sha256);
std::string PackPath(const crypto::Sha256Digest& pack_sha256);

}  // namespace chunks
