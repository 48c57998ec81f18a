/*
 * Checks the binary form of a chunk index: what FormatIndex writes, ParseIndex must read back as
 * an equal struct, and unsound or damaged input must be refused with a reason. Both the round trip
 * and the refusal table start from the same small valid index. A refusal case changes either the
 * struct before it is formatted or the bytes afterwards, so FormatIndex has to write unsound
 * values as they stand for the parser to meet them.
 */
#include "patch/chunk_format/chunk_index.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using chunks::ChunkEntry;
using chunks::ChunkIndex;
using chunks::Codec;

crypto::Sha256Digest Digest(unsigned char fill) {
  crypto::Sha256Digest d;
  d.fill(fill);
  return d;
}

// Three chunks in two packs: two in the first (one compressed), the short
// last one in the second.
ChunkIndex Sample() {
  ChunkIndex index;
  // The cases below step just past these limits: a length of 63 is under the minimum of 64, and
  // 1025 is over the maximum of 1024.
  index.params = {64, 256, 1024, 2, 99};
  index.file_size = 300 + 1024 + 10;
  index.file_sha256 = Digest(0xf1);
  // Each pack's size is the end of its last stored range: 300 + 700 = 1000. The second chunk
  // therefore ends exactly at its pack's end, and moving its offset to 301 is already one byte too
  // far.
  index.packs = {{Digest(0xa1), 300 + 700}, {Digest(0xa2), 10}};
  index.chunks = {
      {Digest(1), 300, 0, 0, 300, Codec::kStored},
      {Digest(2), 1024, 0, 300, 700, Codec::kZstd},
      {Digest(3), 10, 1, 0, 10, Codec::kStored},
  };
  return index;
}

TEST(ChunkIndex, RoundTripsAndHasTheDocumentedLayout) {
  const ChunkIndex index = Sample();
  const std::string bytes = chunks::FormatIndex(index);
  // 8 magic + 4 format + 24 params + 40 file + 4 + 2 packs * 40 + 4 + 3 chunks * 53
  EXPECT_EQ(bytes.size(), 8u + 4 + 24 + 40 + 4 + 80 + 4 + 159);
  // The explicit count of 12 keeps the zero bytes, which would otherwise end the literal early.
  EXPECT_EQ(bytes.substr(0, 12), std::string("tmchunk\n\x01\0\0\0", 12));
  EXPECT_EQ(bytes.substr(12, 4), std::string("\x40\0\0\0", 4));  // min_size, little-endian
  ChunkIndex back;
  std::string why;
  ASSERT_EQ(chunks::ParseIndex(bytes, &back, &why), 1) << why;
  EXPECT_EQ(back, index);

  ChunkIndex empty;  // a file of no bytes has no chunks and no packs
  // back still holds the sample's chunks and packs here, so this also shows that a successful
  // parse replaces old contents.
  ASSERT_EQ(chunks::ParseIndex(chunks::FormatIndex(empty), &back, &why), 1) << why;
  EXPECT_EQ(back, empty);
}

TEST(ChunkIndex, PathsAreNamedByDigest) {
  const auto d = Digest(0xab);
  std::string hex;
  for (int i = 0; i < 32; ++i) hex += "ab";
  EXPECT_EQ(chunks::IndexPath(d), ".chunks/" + hex + ".index");
  EXPECT_EQ(chunks::PackPath(d), ".chunks/" + hex + ".pack");
}

struct Refused {
  const char* name;
  std::function<void(ChunkIndex&)> edit_index;
  std::function<void(std::string&)> edit_bytes;
};

// Overwrites four bytes in place, lowest byte first, so 2 becomes 02 00 00 00. The bytes must
// already reach at + 4.
void SetU32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

// Offset of the chunk count of Sample()'s bytes.
constexpr std::size_t kChunkCountAt = 8 + 4 + 24 + 40 + 4 + 80;

TEST(ChunkIndex, RefusesWhatNoSoundPublisherWrites) {
  // An edit keeps the other sums in step so that the named rule is the one broken: cutting 300 to
  // 63 also takes 237 off file_size. The wrapping offset is 2^64 - 3; adding its 10 stored bytes
  // gives 7, which a plain sum would accept as inside the pack. The pack count lies 84 bytes
  // before the chunk count: its own 4 and two packs of 40.
  const Refused cases[] = {
      {"bad magic", nullptr, [](std::string& b) { b[0] = 'T'; }},
      {"unknown format", nullptr, [](std::string& b) { SetU32(b, 8, 2); }},
      {"average not a power of two", [](ChunkIndex& i) { i.params.avg_size = 300; }, nullptr},
      {"min above average", [](ChunkIndex& i) { i.params.min_size = 512; }, nullptr},
      {"file above the largest size", [](ChunkIndex& i) { i.file_size = chunks::kMaxFileBytes + 1; }, nullptr},
      {"chunk above max", [](ChunkIndex& i) { i.chunks[1].length = 1025; i.file_size += 1; }, nullptr},
      {"short chunk not last", [](ChunkIndex& i) { i.chunks[0].length = 63; i.chunks[0].stored_length = 63; i.file_size -= 237; }, nullptr},
      {"empty last chunk", [](ChunkIndex& i) { i.chunks[2].length = 0; i.chunks[2].stored_length = 0; i.file_size -= 10; }, nullptr},
      {"lengths short of the file", [](ChunkIndex& i) { i.file_size += 1; }, nullptr},
      {"lengths beyond the file", [](ChunkIndex& i) { i.file_size -= 1; }, nullptr},
      {"pack number out of range", [](ChunkIndex& i) { i.chunks[2].pack = 2; }, nullptr},
      {"stored range past its pack", [](ChunkIndex& i) { i.chunks[1].pack_offset = 301; }, nullptr},
      {"offset that wraps", [](ChunkIndex& i) { i.chunks[2].pack_offset = ~0ull - 2; }, nullptr},
      {"stored chunk of another length", [](ChunkIndex& i) { i.chunks[2].stored_length = 9; }, nullptr},
      {"zstd frame no smaller", [](ChunkIndex& i) { i.chunks[1].stored_length = 1024; i.packs[0].size = 2000; }, nullptr},
      {"zstd frame of no bytes", [](ChunkIndex& i) { i.chunks[1].stored_length = 0; }, nullptr},
      {"unknown codec", [](ChunkIndex& i) { i.chunks[2].codec = Codec(2); }, nullptr},
      {"trailing byte", nullptr, [](std::string& b) { b.push_back('\0'); }},
      {"cut short", nullptr, [](std::string& b) { b.pop_back(); }},
      {"cut inside the header", nullptr, [](std::string& b) { b.resize(30); }},
      {"chunk count beyond the bytes", nullptr, [](std::string& b) { SetU32(b, kChunkCountAt, 0xffffffffu); }},
      {"pack count beyond the bytes", nullptr, [](std::string& b) { SetU32(b, kChunkCountAt - 84, 1000); }},
      {"above the largest index", nullptr, [](std::string& b) { b.resize(chunks::kMaxIndexBytes + 1); }},
  };
  for (const Refused& c : cases) {
    ChunkIndex index = Sample();
    // A null edit is an empty std::function, and calling one throws, hence the test first.
    if (c.edit_index) c.edit_index(index);
    std::string bytes = chunks::FormatIndex(index);
    if (c.edit_bytes) c.edit_bytes(bytes);
    ChunkIndex out;
    std::string why;
    EXPECT_EQ(chunks::ParseIndex(bytes, &out, &why), 0) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
    EXPECT_EQ(out, ChunkIndex()) << c.name << ": a refused index leaves the output alone";
  }
}

}  // namespace
