#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "patch/delivery/pace.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsFor(delivery::Pace& pace, int threads, std::uint64_t bytes_each) {
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&] {
      for (std::uint64_t taken = 0; taken < bytes_each;) {
        std::uint32_t block = pace.BlockFor(100000);
        pace.Took(block);
        taken += block;
      }
    });
  }
  for (std::thread& t : running) t.join();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Loosely: the figures belong in the benchmark. Four readers together are
// held to the one limit, and no limit costs nothing.
TEST(Pace, HoldsEveryTransferTogetherToTheLimit) {
  delivery::Pace pace;
  EXPECT_LT(SecondsFor(pace, 4, 50u << 20), 0.5);
  pace.SetRate(4u << 20);  // 4 MiB/s for 2 MiB in all
  const double took = SecondsFor(pace, 4, 512u << 10);
  EXPECT_GT(took, 0.35);
  EXPECT_LT(took, 2.0);
  EXPECT_EQ(pace.BlockFor(100000), 100000u);  // a tenth of a second's bytes is more than that
}

TEST(Pace, BlocksStaySmallUnderALowLimitAndTheLimitChangesAtOnce) {
  delivery::Pace pace;
  pace.SetRate(20 * 1024);
  EXPECT_EQ(pace.BlockFor(100000), 2048u);
  pace.SetRate(1024);
  EXPECT_EQ(pace.BlockFor(100000), 1024u);  // never below 1 KiB
  pace.SetRate(0);
  EXPECT_EQ(pace.BlockFor(100000), 100000u);
}

}  // namespace
