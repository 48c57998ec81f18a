/*
 * Turns a ChunkIndex into its byte form and back, and builds the paths under which indexes and
 * packs are stored. Writing goes through ByteWriter field by field and checks nothing; reading
 * goes through ByteReader in the same field order and stops at the first rule broken, leaving a
 * reason in `why`. Header, packs and chunks must be read in that order, because each chunk is
 * checked against the parameters and pack sizes read before it.
 */
#include "patch/chunk_format/chunk_index.h"

#include <cstring>

#include "patch/chunk_format/index_bytes.h"

namespace chunks {
namespace {

constexpr char kMagic[] = "tmchunk\n";
constexpr std::size_t kMagicSize = 8;
constexpr std::uint32_t kFormat = 1;
// Encoded bytes per record: 40 for a pack, 53 for a chunk. ReadCount divides by these, so they
// must change together with the fields written and read, or the unchecked reads below lose their
// guarantee.
constexpr std::size_t kPackBytes = 32 + 8;
constexpr std::size_t kChunkBytes = 32 + 4 + 4 + 8 + 4 + 1;

void PutParams(ByteWriter& w, const ChunkerParams& p) {
  w.U32(p.min_size);
  w.U32(p.avg_size);
  w.U32(p.max_size);
  w.U32(p.normalization);
  w.U64(p.gear_seed);
}

void PutChunk(ByteWriter& w, const ChunkEntry& c) {
  w.Bytes(c.sha256);
  w.U32(c.length);
  w.U32(c.pack);
  w.U64(c.pack_offset);
  w.U32(c.stored_length);
  w.U8(static_cast<std::uint8_t>(c.codec));
}

bool Fail(std::string* why, const char* reason) {
  *why = reason;
  return false;
}

bool ReadHeader(ByteReader& r, ChunkIndex* out, std::string* why) {
  std::string_view magic;
  std::uint32_t format = 0;
  if (!r.View(kMagicSize, &magic) || std::memcmp(magic.data(), kMagic, kMagicSize) != 0)
    return Fail(why, "not a chunk index");
  if (!r.U32(&format) || format != kFormat) return Fail(why, "a chunk index of an unknown format");
  ChunkerParams& p = out->params;
  if (!r.U32(&p.min_size) || !r.U32(&p.avg_size) || !r.U32(&p.max_size) || !r.U32(&p.normalization) ||
      !r.U64(&p.gear_seed) || !r.U64(&out->file_size) || !r.Bytes(&out->file_sha256))
    return Fail(why, "the chunk index ends inside its header");
  // CheckChunk and the sum in ReadChunks rely on these bounds, so they are settled before any
  // chunk is read.
  if (!ValidParams(p)) return Fail(why, "the chunk index names invalid chunking parameters");
  if (out->file_size > kMaxFileBytes) return Fail(why, "the chunk index describes a file above the largest size");
  return true;
}

// Reads a count and checks that the bytes left can hold that many records,
// so that a forged count never makes the reader reserve memory it cannot use.
bool ReadCount(ByteReader& r, std::size_t record_bytes, std::uint32_t* count) {
  return r.U32(count) && *count <= r.Left() / record_bytes;
}

bool ReadPacks(ByteReader& r, ChunkIndex* out, std::string* why) {
  std::uint32_t count = 0;
  if (!ReadCount(r, kPackBytes, &count)) return Fail(why, "the chunk index's pack list is cut short");
  out->packs.resize(count);
  // The reads' results can be ignored: ReadCount has shown that all `count` records are present.
  for (PackRef& pack : out->packs) {
    r.Bytes(&pack.sha256);
    r.U64(&pack.size);
  }
  return true;
}

bool ReadChunk(ByteReader& r, ChunkEntry* c) {
  std::uint8_t codec = 0;
  r.Bytes(&c->sha256);
  r.U32(&c->length);
  r.U32(&c->pack);
  r.U64(&c->pack_offset);
  r.U32(&c->stored_length);
  r.U8(&codec);
  c->codec = static_cast<Codec>(codec);
  // False means only an unknown codec, since ReadCount already covered the record's length. The
  // cast value in `c` must not be used in that case.
  return codec <= static_cast<std::uint8_t>(Codec::kZstd);
}

// The stored form is the chunk itself, or a zstd frame the publisher kept
// only because it was smaller.
bool StoredLengthFits(const ChunkEntry& c) {
  if (c.codec == Codec::kStored) return c.stored_length == c.length;
  // A one-byte chunk can therefore never be zstd: no length is both above 0 and below 1.
  return c.stored_length > 0 && c.stored_length < c.length;
}

bool CheckChunk(const ChunkIndex& index, const ChunkEntry& c, bool last, std::string* why) {
  const ChunkerParams& p = index.params;
  if (c.length == 0 || c.length > p.max_size || (c.length < p.min_size && !last))
    return Fail(why, "a chunk's length lies outside the chunking parameters");
  if (!StoredLengthFits(c)) return Fail(why, "a chunk's stored length does not fit its codec");
  if (c.pack >= index.packs.size()) return Fail(why, "a chunk names a pack the index does not list");
  const std::uint64_t pack_size = index.packs[c.pack].size;
  // Subtracting after the first test avoids the wraparound that pack_offset + stored_length could
  // suffer. In a pack of 100 bytes, offset 90 with length 10 fits and length 11 is refused.
  if (c.pack_offset > pack_size || c.stored_length > pack_size - c.pack_offset)
    return Fail(why, "a chunk lies outside its pack");
  return true;
}

bool ReadChunks(ByteReader& r, ChunkIndex* out, std::string* why) {
  std::uint32_t count = 0;
  if (!ReadCount(r, kChunkBytes, &count)) return Fail(why, "the chunk index's chunk list is cut short");
  out->chunks.resize(count);
  std::uint64_t total = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    ChunkEntry& c = out->chunks[i];
    if (!ReadChunk(r, &c)) return Fail(why, "a chunk names an unknown codec");
    // Only the final entry may be shorter than min_size, as the file's end can cut it off
    // anywhere; an empty one is refused even there.
    if (!CheckChunk(*out, c, i + 1 == count, why)) return false;
    // The sum cannot overflow: the index size limit keeps the count below 2^20, and each length is
    // at most 16 MiB, so it stays below 2^44. An empty list passes only for a file of size 0.
    total += c.length;
  }
  if (total != out->file_size) return Fail(why, "the chunks' lengths do not add up to the file's size");
  return true;
}

std::string HexPath(const crypto::Sha256Digest& sha256, const char* suffix) {
  return ".chunks/" + crypto::ToHex(sha256) + suffix;
}

}  // namespace

std::string FormatIndex(const ChunkIndex& index) {
  ByteWriter w;
  w.Raw(kMagic, kMagicSize);
  w.U32(kFormat);
  PutParams(w, index.params);
  w.U64(index.file_size);
  w.Bytes(index.file_sha256);
  // Counts are narrowed to 32 bits, so a list must have fewer than 2^32 entries.
  w.U32(static_cast<std::uint32_t>(index.packs.size()));
  for (const PackRef& pack : index.packs) {
    w.Bytes(pack.sha256);
    w.U64(pack.size);
  }
  w.U32(static_cast<std::uint32_t>(index.chunks.size()));
  for (const ChunkEntry& c : index.chunks) PutChunk(w, c);
  return w.Take();
}

int ParseIndex(std::string_view bytes, ChunkIndex* out, std::string* why) {
  if (bytes.size() > kMaxIndexBytes) {
    *why = "the chunk index is larger than any index a launcher reads";
    return 0;
  }
  ByteReader r(bytes);
  // Filled locally and moved out at the end, so a refused index leaves `*out` as it was.
  ChunkIndex index;
  if (!ReadHeader(r, &index, why) || !ReadPacks(r, &index, why) || !ReadChunks(r, &index, why)) return 0;
  if (r.Left() != 0) {
    *why = "the chunk index has bytes after its last chunk";
    return 0;
  }
  *out = std::move(index);
  return 1;
}

std::string IndexPath(const crypto::Sha256Digest& index_sha256) { return HexPath(index_sha256, ".index"); }
std::string PackPath(const crypto::Sha256Digest& pack_sha256) { return HexPath(pack_sha256, ".pack"); }

}  // namespace chunks
