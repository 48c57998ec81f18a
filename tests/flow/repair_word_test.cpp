// The "/repair" word comes off the command line and leaves the launch key
// words as they would be without it.
#include <gtest/gtest.h>

#include "app/flow/command_line_key.h"
#include "app/flow/repair_word.h"

namespace {

// One row: the command line passed in, whether the word is expected to be found, and the exact
// text expected to remain.
struct Case {
  const char* line;
  bool taken;
  const char* left;
};

class RepairWordTest : public ::testing::TestWithParam<Case> {};

TEST_P(RepairWordTest, TakesOnlyTheStandaloneWord) {
  const Case& c = GetParam();
  // The row's text is copied into a string because TakeRepairWord edits its argument in place;
  // where it returns false, the rows expect the line unchanged.
  std::string line = c.line;
  EXPECT_EQ(flow::TakeRepairWord(line), c.taken);
  EXPECT_EQ(line, c.left);
}

// Blanks matter here: between two keys exactly one separator survives, the one after the word, so
// "KEY1 /repair\tKEY2" keeps the tab and drops the space. At either end of the line the blanks
// beside the word go too. One call removes every occurrence in any letter case, while "/repairs",
// "x/repair" and "/repair/" are not matches.
INSTANTIATE_TEST_SUITE_P(
    Lines, RepairWordTest,
    ::testing::Values(Case{"", false, ""}, Case{"/repair", true, ""}, Case{"  /repair  ", true, ""},
                      Case{"/repair KEY1\tKEY2", true, "KEY1\tKEY2"},
                      Case{"/repair\tKEY1\tKEY2", true, "KEY1\tKEY2"},
                      Case{"KEY1\tKEY2 /repair", true, "KEY1\tKEY2"},
                      Case{"KEY1\tKEY2\t/repair", true, "KEY1\tKEY2"},
                      Case{"KEY1 /repair\tKEY2", true, "KEY1\tKEY2"},
                      Case{"KEY1\t/repair\tKEY2", true, "KEY1\tKEY2"},
                      Case{"KEY1\n/repair\nKEY2", true, "KEY1\nKEY2"},
                      Case{"/REPAIR KEY1\tKEY2", true, "KEY1\tKEY2"},
                      Case{"KEY1\tKEY2 /RePair", true, "KEY1\tKEY2"},
                      Case{"/repair /repair KEY1\tKEY2 /Repair", true, "KEY1\tKEY2"},
                      Case{"/repairs KEY1\tKEY2", false, "/repairs KEY1\tKEY2"},
                      Case{"KEY1\tx/repair", false, "KEY1\tx/repair"},
                      Case{"KEY1\t/repair/\tKEY2", false, "KEY1\t/repair/\tKEY2"},
                      Case{"repair KEY1\tKEY2", false, "repair KEY1\tKEY2"},
                      Case{"KEY/repair1\tKEY2", false, "KEY/repair1\tKEY2"}));

// The key check after the word is taken gives what it gives without it:
// the result, the message and the copy the client is handed.
TEST(RepairWordKeyCheck, KeyCheckSeesTheLineWithoutTheWord) {
  // Each pair holds a line with the word and the same line typed without it; "/repair" alone must
  // act like an empty command line.
  const std::pair<const char*, const char*> lines[] = {
      {"/repair 12AB\tCD34", "12AB\tCD34"},
      {"12AB\tCD34 /repair", "12AB\tCD34"},
      {"12AB /repair\tCD34", "12AB\tCD34"},
      {"/repair", ""},
      {"/repair 12AB", "12AB"},
  };
  for (const auto& [with, without] : lines) {
    std::string line = with;
    ASSERT_TRUE(flow::TakeRepairWord(line)) << with;
    std::string copy_with, copy_without;
    int messages_with = 0, messages_without = 0;
    // Both outcomes are compared with each other, not with fixed values, so the test holds
    // whatever the key check decides. Messages are counted; their text is not compared.
    int result_with = flow::CheckCommandLineKey(line, copy_with, [&](const char*) { ++messages_with; });
    int result_without = flow::CheckCommandLineKey(without, copy_without, [&](const char*) { ++messages_without; });
    EXPECT_EQ(result_with, result_without) << with;
    EXPECT_EQ(messages_with, messages_without) << with;
    EXPECT_EQ(copy_with, copy_without) << with;
  }
}

}  // namespace
