/*
 * Checks that chunks survive being encoded and decoded, and that decoding refuses whatever does
 * not fit its index entry. EncodeChunk picks the codec and gives the stored bytes, EntryFor
 * describes them as an index would, and DecodeChunk gets both. The refusal test then changes
 * either the stored bytes or one field of the entry.
 */
#include "patch/chunk_format/chunk_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "chunk_bytes.h"

namespace {

using chunks::ChunkEntry;
using chunks::Codec;

// The digest and length come from raw, stored_length from the bytes passed as stored. A case that
// passes lengthened bytes here therefore has a matching stored length and must be refused for
// another reason.
ChunkEntry EntryFor(const std::string& raw, const std::string& stored, Codec codec) {
  ChunkEntry e;
  e.sha256 = crypto::Sha256Of(raw);
  e.length = static_cast<std::uint32_t>(raw.size());
  e.stored_length = static_cast<std::uint32_t>(stored.size());
  e.codec = codec;
  return e;
}

TEST(ChunkCodec, CompressesOnlyWhereThatIsSmaller) {
  struct Case {
    const char* name;
    std::string raw;
    Codec codec;
  };
  const Case cases[] = {
      {"text", chunks_test::TextBytes(16384), Codec::kZstd},
      {"zeros", std::string(65536, '\0'), Codec::kZstd},
      {"noise", chunks_test::NoiseBytes(16384, 5), Codec::kStored},
      {"one byte", "x", Codec::kStored},
  };
  for (const Case& c : cases) {
    std::string stored;
    EXPECT_EQ(chunks::EncodeChunk(c.raw, &stored), c.codec) << c.name;
    // Half the size is a looser limit than these inputs need, so it does not pin zstd's exact
    // output.
    if (c.codec == Codec::kZstd) {
      EXPECT_LT(stored.size(), c.raw.size() / 2) << c.name;
    } else {
      EXPECT_EQ(stored, c.raw) << c.name;
    }
    std::string raw;
    EXPECT_TRUE(chunks::DecodeChunk(EntryFor(c.raw, stored, c.codec), stored, &raw)) << c.name;
    EXPECT_EQ(raw, c.raw) << c.name;
  }
}

// A pack a cache or a mirror changed must yield nothing: every way a stored
// chunk can differ from what the index says is caught.
TEST(ChunkCodec, RefusesAStoredChunkThatDiffers) {
  const std::string text = chunks_test::TextBytes(20000);
  const std::string noise = chunks_test::NoiseBytes(5000, 11);
  std::string zipped, plain;
  ASSERT_EQ(chunks::EncodeChunk(text, &zipped), Codec::kZstd);
  ASSERT_EQ(chunks::EncodeChunk(noise, &plain), Codec::kStored);
  struct Case {
    const char* name;
    ChunkEntry entry;
    std::string stored;
  };
  // XOR with a nonzero value always changes the byte, and s is a copy, so zipped and plain stay
  // whole for the other cases.
  auto flip = [](std::string s, std::size_t at) { s[at] ^= 0x20; return s; };
  // The entry claims 19999 bytes while the frame unpacks to 20000; digest and stored length still
  // fit.
  ChunkEntry short_claim = EntryFor(text, zipped, Codec::kZstd);
  short_claim.length -= 1;
  // Only the codec is wrong here: length, stored length and digest all match the noise.
  ChunkEntry wrong_codec = EntryFor(noise, plain, Codec::kZstd);
  ChunkEntry unknown = EntryFor(noise, plain, Codec(7));
  const Case cases[] = {
      {"flipped stored byte", EntryFor(noise, plain, Codec::kStored), flip(plain, 2500)},
      {"flipped zstd payload byte", EntryFor(text, zipped, Codec::kZstd), flip(zipped, zipped.size() / 2)},
      {"flipped zstd header byte", EntryFor(text, zipped, Codec::kZstd), flip(zipped, 5)},
      {"zstd frame with bytes after it", EntryFor(text, zipped + "x", Codec::kZstd), zipped + "x"},
      {"two zstd frames", EntryFor(text, zipped + zipped, Codec::kZstd), zipped + zipped},
      {"stored length other than the index says", EntryFor(noise, plain, Codec::kStored), plain.substr(1)},
      {"frame of another length", short_claim, zipped},
      {"raw bytes read as zstd", wrong_codec, plain},
      {"unknown codec", unknown, plain},
  };
  for (const Case& c : cases) {
    std::string raw;
    EXPECT_FALSE(chunks::DecodeChunk(c.entry, c.stored, &raw)) << c.name;
  }
}

}  // namespace
