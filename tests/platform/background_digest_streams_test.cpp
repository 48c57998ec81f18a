// Several digests open at once, each on its own thread once its stream
// is long: however their pieces interleave, each stream's digest is that
// of its own bytes in order; a stream given up on, its thread started or
// not, ends without its digest and keeps no other stream waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/background_digest.h"

namespace {

std::string Bytes(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed * 7919) >> 3);
  return s;
}

TEST(BackgroundSha256, EachStreamGetsTheDigestOfItsOwnBytes) {
  // Up to past the length digested on the caller's thread.
  const std::vector<std::size_t> sizes = {0, 1, 64, (1u << 20) - 1, 1u << 20, (1u << 20) + 1, (8u << 20) + 3};
  const std::size_t longest = *std::max_element(sizes.begin(), sizes.end());
  for (std::size_t piece : {std::size_t{65536}, std::size_t{1} << 20, (std::size_t{3} << 20) + 7}) {
    std::vector<std::unique_ptr<crypto::BackgroundSha256>> streams;
    std::vector<std::string> bytes;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      streams.push_back(std::make_unique<crypto::BackgroundSha256>());
      bytes.push_back(Bytes(sizes[i], static_cast<unsigned>(i + 1)));
    }
    // Round and round the open streams, a piece of each at a time.
    for (std::size_t at = 0; at < longest; at += piece)
      for (std::size_t i = 0; i < streams.size(); ++i)
        if (at < bytes[i].size()) streams[i]->Update(bytes[i].data() + at, std::min(piece, bytes[i].size() - at));
    for (std::size_t i = 0; i < sizes.size(); ++i)
      EXPECT_EQ(streams[i]->Final(), crypto::Sha256Of(bytes[i])) << sizes[i] << " bytes in pieces of " << piece;
  }
}

TEST(BackgroundSha256, StreamsOnSeveralThreadsAndStreamsGivenUpOn) {
  const std::string head = Bytes((8u << 20) + 1000, 7);  // long enough to start a stream's thread
  auto run = [&head](unsigned seed) {
    for (int round = 0; round < 6; ++round) {
      const std::string bytes = Bytes(300000 + round * 977, seed + round);
      {
        crypto::BackgroundSha256 abandoned;  // its thread holds a block when it goes
        abandoned.Update(head.data(), head.size());
      }
      {
        crypto::BackgroundSha256 abandoned;  // digested on this thread so far
        abandoned.Update(bytes.data(), 1000);
      }
      crypto::BackgroundSha256 digest;
      digest.Update(bytes.data(), bytes.size());
      EXPECT_EQ(digest.Final(), crypto::Sha256Of(bytes));
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 4; ++t) threads.emplace_back(run, t * 100);
  for (auto& t : threads) t.join();
}

}  // namespace
