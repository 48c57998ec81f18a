// The "/repair" word comes off the command line and leaves the launch key
// words as they would be without it.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "app/flow/startup/command_line_key.h"
#include "app/flow/startup/repair_word.h"

namespace {

TEST(RepairWord, TakesOnlyTheStandaloneWord) {
  struct Case {
    const char* line;
    bool taken;
    const char* left;
  } cases[] = {
      {"", false, ""},
      {"/repair", true, ""},
      {"  /repair  ", true, ""},
      {"/repair KEY1\tKEY2", true, "KEY1\tKEY2"},
      {"/repair\tKEY1\tKEY2", true, "KEY1\tKEY2"},
      {"KEY1\tKEY2 /repair", true, "KEY1\tKEY2"},
      {"KEY1\tKEY2\t/repair", true, "KEY1\tKEY2"},
      {"KEY1 /repair\tKEY2", true, "KEY1\tKEY2"},
      {"KEY1\t/repair\tKEY2", true, "KEY1\tKEY2"},
      {"KEY1\n/repair\nKEY2", true, "KEY1\nKEY2"},
      {"/REPAIR KEY1\tKEY2", true, "KEY1\tKEY2"},
      {"KEY1\tKEY2 /RePair", true, "KEY1\tKEY2"},
      {"/repair /repair KEY1\tKEY2 /Repair", true, "KEY1\tKEY2"},
      {"/repairs KEY1\tKEY2", false, "/repairs KEY1\tKEY2"},
      {"KEY1\tx/repair", false, "KEY1\tx/repair"},
      {"KEY1\t/repair/\tKEY2", false, "KEY1\t/repair/\tKEY2"},
      {"repair KEY1\tKEY2", false, "repair KEY1\tKEY2"},
      {"KEY/repair1\tKEY2", false, "KEY/repair1\tKEY2"},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    EXPECT_EQ(flow::TakeRepairWord(line), c.taken) << c.line;
    EXPECT_EQ(line, c.left) << c.line;
  }
}

// The key check after the word is taken gives what it gives without it:
// the result, the message and the copy the client is handed.
TEST(RepairWordKeyCheck, KeyCheckSeesTheLineWithoutTheWord) {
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
    int result_with = flow::CheckCommandLineKey(line, copy_with, [&](const char*) { ++messages_with; });
    int result_without = flow::CheckCommandLineKey(without, copy_without, [&](const char*) { ++messages_without; });
    EXPECT_EQ(result_with, result_without) << with;
    EXPECT_EQ(messages_with, messages_without) << with;
    EXPECT_EQ(copy_with, copy_without) << with;
  }
}

}  // namespace
