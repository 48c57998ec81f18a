// Cutting a stream through a sliding window must cut exactly where cutting
// the whole file in memory does, across every refill of the window.
#include "chunk_store/file_chunks.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "chunk_bytes.h"

namespace {

std::vector<std::size_t> InMemory(const chunks::ChunkerParams& params, const std::string& data) {
  chunks::Chunker chunker(params);
  std::vector<std::size_t> lengths;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  for (std::size_t at = 0; at < data.size(); at += lengths.back())
    lengths.push_back(chunker.NextCut(bytes + at, data.size() - at));
  return lengths;
}

TEST(FileChunks, StreamCutsAsTheWholeFileDoes) {
  // Larger than the window several times over, with a tail that is no
  // multiple of anything; long runs of zeros force cuts at max_size.
  std::string data = chunks_test::NoiseBytes((20 << 20) + 12345, 77);
  data.replace(8 << 20, 300000, std::string(300000, '\0'));
  for (const chunks::ChunkerParams& params : {chunks::ChunkerParams{}, chunks::ChunkerParams{64, 256, 1024, 2, 7}}) {
    std::istringstream in(data);
    std::vector<std::size_t> lengths;
    std::string rebuilt;
    manifest::FileDigest whole;
    std::string error;
    auto visit = [&](std::string_view chunk, std::string*) {
      lengths.push_back(chunk.size());
      rebuilt.append(chunk);
      return true;
    };
    ASSERT_TRUE(patchset::ForEachChunk(in, params, visit, &whole, &error)) << error;
    EXPECT_EQ(lengths, InMemory(params, data)) << params.avg_size;
    EXPECT_TRUE(rebuilt == data);
    EXPECT_EQ(whole, manifest::DigestOf(data));
  }
}

TEST(FileChunks, EmptyStreamAndStoppedWalk) {
  std::istringstream empty("");
  manifest::FileDigest whole;
  std::string error;
  int calls = 0;
  auto count = [&](std::string_view, std::string*) { return ++calls, true; };
  ASSERT_TRUE(patchset::ForEachChunk(empty, {}, count, &whole, &error));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(whole, manifest::DigestOf(""));

  std::istringstream in(chunks_test::NoiseBytes(1 << 20, 3));
  auto stop = [&](std::string_view, std::string* e) { return *e = "stop", ++calls < 3; };
  EXPECT_FALSE(patchset::ForEachChunk(in, {}, stop, &whole, &error));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(error, "stop");
}

}  // namespace
