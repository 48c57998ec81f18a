// Digests handed to the shared digest thread: however many streams are
// open at once and however their blocks interleave, each stream's digest is
// that of its own bytes in order; a stream given up on returns its block,
// so that later streams never wait for blocks that nobody will hand over.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/deferred_digest.h"

namespace {

std::string Bytes(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed * 7919) >> 3);
  return s;
}

TEST(DeferredSha256, EachStreamGetsTheDigestOfItsOwnBytes) {
  const std::vector<std::size_t> sizes = {0, 1, 64, (128u << 10) - 1, 128u << 10, (128u << 10) + 1, 3u << 20};
  for (std::size_t piece : {std::size_t{1000}, std::size_t{65536}, std::size_t{1} << 20}) {
    std::vector<std::unique_ptr<crypto::DeferredSha256>> streams;
    std::vector<std::string> bytes;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      streams.push_back(std::make_unique<crypto::DeferredSha256>());
      bytes.push_back(Bytes(sizes[i], static_cast<unsigned>(i + 1)));
    }
    // Round and round the open streams, a piece of each at a time.
    for (std::size_t at = 0; at < (3u << 20); at += piece)
      for (std::size_t i = 0; i < streams.size(); ++i)
        if (at < bytes[i].size()) streams[i]->Update(bytes[i].data() + at, std::min(piece, bytes[i].size() - at));
    std::vector<crypto::PendingSha256> pending;
    for (auto& s : streams) pending.push_back(s->Finish());
    for (std::size_t i = 0; i < sizes.size(); ++i)
      EXPECT_EQ(pending[i].Wait(), crypto::Sha256Of(bytes[i])) << sizes[i] << " bytes in pieces of " << piece;
  }
}

TEST(DeferredSha256, StreamsOnSeveralThreadsAndStreamsGivenUpOn) {
  auto run = [](unsigned seed) {
    for (int round = 0; round < 20; ++round) {
      const std::string bytes = Bytes(300000 + round * 977, seed + round);
      {
        crypto::DeferredSha256 abandoned;  // holds a block when it goes
        abandoned.Update(bytes.data(), 1000);
      }
      crypto::DeferredSha256 digest;
      digest.Update(bytes.data(), bytes.size());
      EXPECT_EQ(digest.Finish().Wait(), crypto::Sha256Of(bytes));
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 4; ++t) threads.emplace_back(run, t * 100);
  for (auto& t : threads) t.join();
}

}  // namespace
