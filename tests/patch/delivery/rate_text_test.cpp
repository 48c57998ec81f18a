/*
 * Checks that a typed rate limit becomes the right number of bytes and that a formatted rate reads
 * back unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "patch/delivery/rate_text.h"

namespace {

TEST(RateText, ReadsWhatAPlayerWrites) {
  // K is 1024 and M is 1024 * 1024, so 2.5M gives 2621440. Apart from 0, the smallest rate taken
  // is 1024, which is why 1023 fails.
  const struct {
    const char* text;
    bool ok;
    std::uint64_t rate;
  } cases[] = {
      {"", true, 0},          {"0", true, 0},          {"none", true, 0},
      {"2M", true, 2u << 20}, {"2m", true, 2u << 20},  {"500K", true, 500u << 10},
      {"2.5M", true, 2621440}, {" 1536 ", true, 1536}, {"1K", true, 1024},
      {"1023", false, 0},     {"-2M", false, 0},       {"2G", false, 0},
      {"M", false, 0},        {"2MB", false, 0},       {"fast", false, 0},
      {"1e3K", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts at a value no case expects, so a successful parse to 0 must really write it.
    std::uint64_t rate = 77;
    EXPECT_EQ(delivery::ParseRate(c.text, &rate), c.ok);
    if (c.ok) EXPECT_EQ(rate, c.rate);
  }
}

TEST(RateText, WritesWhatItReadsBack) {
  // 1536 is one and a half K, so formatting must not round to whole units.
  for (std::uint64_t rate : {0ull, 1024ull, 1536ull, 512ull << 10, 2ull << 20, 2621440ull}) {
    std::uint64_t back = 1;
    ASSERT_TRUE(delivery::ParseRate(delivery::FormatRate(rate), &back)) << rate;
    EXPECT_EQ(back, rate);
  }
  EXPECT_EQ(delivery::FormatRate(2u << 20), "2M");
  EXPECT_EQ(delivery::FormatRate(500u << 10), "500K");
}

}  // namespace
