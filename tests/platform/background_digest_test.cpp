// A digest taken on another thread while blocks are read and written must
// equal the digest of the bytes in the order they were given, whatever
// their sizes, however often the few buffers go round, and across the
// switch from the caller's thread to the other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/background_digest.h"

namespace {

std::string Bytes(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed * 7919) >> 3);
  return s;
}

TEST(BackgroundSha256, DigestsTheBytesInTheOrderGiven) {
  const std::vector<std::vector<std::size_t>> cases = {
      {},                                   // nothing handed over
      {0},                                  // one empty block
      {1, 0, 63, 64, 65, 4096},             // around SHA-256's block size
      std::vector<std::size_t>(40, 70001),  // many times round the buffers
      {(8u << 20) - 1, 2, (3u << 20) + 5},  // from the caller's thread to the other mid-piece
  };
  for (const std::vector<std::size_t>& sizes : cases) {
    for (int handed_over : {0, 1}) {  // copied in by Update, or filled in place
      crypto::BackgroundSha256 digest;
      std::string all;
      unsigned seed = 1;
      for (std::size_t size : sizes) {
        const std::string bytes = Bytes(size, seed++);
        if (handed_over) {
          crypto::BackgroundSha256::Block block = digest.Take();
          block.assign(bytes.begin(), bytes.end());
          digest.Add(std::move(block));
        } else {
          digest.Update(bytes.data(), bytes.size());
        }
        all += bytes;
      }
      EXPECT_EQ(digest.Final(), crypto::Sha256Of(all)) << sizes.size() << " pieces, handed over " << handed_over;
    }
  }
}

}  // namespace
