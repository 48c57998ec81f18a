// The build's whole-file digest is taken on another thread while blocks
// are read and written: it must equal the digest of the bytes in the order
// they were handed over, whatever their sizes and however often the few
// buffers go round.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patch/chunks/build/background_digest.h"
#include "test_files.h"

namespace {

TEST(BackgroundDigest, DigestsTheBlocksInTheOrderGiven) {
  const std::vector<std::vector<std::size_t>> cases = {
      {},                                   // nothing handed over
      {0},                                  // one empty block
      {1, 0, 63, 64, 65, 4096},             // around SHA-256's block size
      std::vector<std::size_t>(40, 70001),  // many times round the buffers
  };
  for (const std::vector<std::size_t>& sizes : cases) {
    chunks::BackgroundDigest digest;
    std::string all;
    unsigned seed = 1;
    for (std::size_t size : sizes) {
      const std::string bytes = test_support::RandomBytes(size, seed++);
      chunks::BackgroundDigest::Block block = digest.Take();
      block.assign(bytes.begin(), bytes.end());
      digest.Add(std::move(block));
      all += bytes;
    }
    EXPECT_EQ(digest.Finish(), crypto::Sha256Of(all)) << sizes.size() << " blocks";
  }
}

}  // namespace
