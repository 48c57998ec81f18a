// tolmark-launch's options: what each takes, and every refusal named in one
// line that says what the option needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch_options.h"

namespace {

struct Parsed {
  bool ok = false;
  launchtool::Options options;
  std::string error;
};

// Takes the arguments by value, so the program name that a real argv has in front can be inserted
// without touching the caller's list.
Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "tolmark-launch");
  Parsed p;
  p.ok = launchtool::ParseOptions(static_cast<int>(args.size()), args.data(), p.options, &p.error);
  return p;
}

// K and M count in 1024s, in either case for K, and fractions are taken: 1.5M is 1.5 * 1048576 =
// 1572864.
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
    ASSERT_TRUE(p.options.limit_rate.has_value()) << c.value;
    EXPECT_EQ(*p.options.limit_rate, c.rate) << c.value;
  }
  // An absent option leaves the optional empty, which differs from "0" or "none": those hold a
  // value, and it is 0.
  Parsed without = Parse({"--parallel", "2"});
  ASSERT_TRUE(without.ok);
  EXPECT_FALSE(without.options.limit_rate.has_value());
}

TEST(LaunchOptions, ABadLimitIsNamedInOneLine) {
  // A bare 512 is refused though 4096 passes above, and 0K is refused though a plain 0 is taken.
  for (const char* value : {"fast", "512", "1G", "-1M", "1M/s", "0K"}) {
    Parsed p = Parse({"--limit-rate", value, "KEY1"});
    EXPECT_FALSE(p.ok) << value;
    // rfind with position 0 can match only at the very start, so this checks that the message
    // begins with the option and the quoted value.
    EXPECT_EQ(p.error.rfind("--limit-rate: \"" + std::string(value) + "\"", 0), 0u) << p.error;
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
  }
}

TEST(LaunchOptions, EveryOtherRefusalNamesTheArgumentAndWhatItNeeds) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  } cases[] = {
      {{"--limit-rate"}, "--limit-rate needs a rate such as 500K, 2M or 0"},
      {{"--parallel", "5"}, "--parallel needs a number from 1 to 4, not \"5\""},
      {{"--parallel"}, "--parallel needs a number from 1 to 4"},
      {{"--answer", "maybe"}, "--answer needs yes or no, not \"maybe\""},
      {{"--version-port", "0"}, "--version-port needs a port from 1 to 65535, not \"0\""},
      {{"--version-port", ""}, "--version-port needs a port from 1 to 65535, not \"\""},
      {{"--rate-window", "50"}, "--rate-window needs milliseconds from 100 to 600000, not \"50\""},
      {{"--speed", "1M"}, "unknown option --speed"},
  };
  // A missing value gives the message without its ", not ..." ending, while an empty string counts
  // as a value and is quoted as "".
  for (const Case& c : cases) {
    Parsed p = Parse(c.args);
    EXPECT_FALSE(p.ok) << c.args[0];
    EXPECT_EQ(p.error, c.error) << c.args[0];
  }
}

TEST(LaunchOptions, LimitRateGoesWithTheOtherOptionsAndKeyWords) {
  // Key words stand before, between and after options that take values; the parser must collect
  // them in order, joined by one space, and must not take an option's value for a key word.
  Parsed p = Parse({"KEY1", "--limit-rate", "2M", "--parallel", "1", "--answer", "yes", "KEY2", "--repair"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(*p.options.limit_rate, 2u * 1024 * 1024);
  EXPECT_EQ(p.options.parallel, 1);
  EXPECT_TRUE(p.options.answer_yes);
  EXPECT_TRUE(p.options.repair);
  EXPECT_EQ(p.options.command_line, "KEY1 KEY2");
}

}  // namespace
