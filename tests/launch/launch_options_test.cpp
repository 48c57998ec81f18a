// tolmark-launch's options: what each takes, and a bad speed limit named in
// one line while the other refusals leave the usage to speak.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch_options.h"

namespace {

// The error starts empty, so text in it after a refusal can only have come from ParseOptions.
struct Parsed {
  bool ok = false;
  launchtool::Options options;
  std::string error;
};

// Takes the arguments by value so the program name can go in front, where argv[0] stands. No null
// pointer follows the last argument, so the count alone marks the end.
Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "tolmark-launch");
  Parsed p;
  p.ok = launchtool::ParseOptions(static_cast<int>(args.size()), args.data(), p.options, &p.error);
  return p;
}

// K and M are powers of 1024, so "1.5M" is 1.5 * 1048576 = 1572864, and a bare number is bytes.
TEST(LaunchOptions, LimitRateTakesTheSpeedLimitsText) {
  struct Case {
    const char* value;
    std::uint64_t rate;
  } cases[] = {
      {"1M", 1024 * 1024}, {"500K", 500 * 1024}, {"500k", 500 * 1024}, {"1.5M", 1572864},
      {"4096", 4096},      {"0", 0},             {"none", 0},
  };
  for (const Case& c : cases) {
    Parsed p = Parse({"--limit-rate", c.value});
    ASSERT_TRUE(p.ok) << c.value << ": " << p.error;
    // "0" and "none" must yield a present zero, distinct from the empty optional left when the
    // option is absent.
    ASSERT_TRUE(p.options.limit_rate.has_value()) << c.value;
    EXPECT_EQ(*p.options.limit_rate, c.rate) << c.value;
  }
  Parsed without = Parse({"--parallel", "2"});
  ASSERT_TRUE(without.ok);
  EXPECT_FALSE(without.options.limit_rate.has_value());
}

TEST(LaunchOptions, ABadLimitIsNamedInOneLine) {
  // "512" is refused although "4096" passes, and "0K" although "0" does.
  for (const char* value : {"fast", "512", "1G", "-1M", "1M/s", "0K"}) {
    Parsed p = Parse({"--limit-rate", value, "KEY1"});
    EXPECT_FALSE(p.ok) << value;
    // rfind from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(p.error.rfind("tolmark-launch: --limit-rate: \"" + std::string(value) + "\"", 0), 0u) << p.error;
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
  }
}

TEST(LaunchOptions, OtherRefusalsLeaveTheUsageToSpeak) {
  // A missing value counts as a usage error, even for --limit-rate.
  for (std::vector<const char*> args : std::vector<std::vector<const char*>>{
           {"--limit-rate"}, {"--parallel", "5"}, {"--answer", "maybe"}, {"--version-port", "0"}, {"--speed", "1M"}}) {
    Parsed p = Parse(args);
    EXPECT_FALSE(p.ok) << args[0];
    EXPECT_TRUE(p.error.empty()) << args[0] << ": " << p.error;
  }
}

TEST(LaunchOptions, LimitRateGoesWithTheOtherOptionsAndKeyWords) {
  // Key words stand on both sides of the options and are joined in order by one space.
  Parsed p = Parse({"KEY1", "--limit-rate", "2M", "--parallel", "1", "--answer", "yes", "KEY2", "--repair"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(*p.options.limit_rate, 2u * 1024 * 1024);
  EXPECT_EQ(p.options.parallel, 1);
  EXPECT_TRUE(p.options.answer_yes);
  EXPECT_TRUE(p.options.repair);
  EXPECT_EQ(p.options.command_line, "KEY1 KEY2");
}

}  // namespace
