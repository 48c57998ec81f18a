/*
 * Runs FormatChecked over tables of format, arguments and expected text, first where the arguments
 * fit their conversions, then where a conversion must stay as written.
 */
#include <gtest/gtest.h>

#include "config/text_format.h"

TEST(FormatChecked, FillsConversionsThatFitTheirArguments) {
  struct Case {
    const char* format;
    std::initializer_list<TextArg> args;
    const char* expected;
  };
  const Case cases[] = {
      {"Ver %.4f", {12.3456}, "Ver 12.3456"},
      {"%s of %d", {"3", 5}, "3 of 5"},
      {"[%5d|%-3s|%03x]", {42, "a", 10}, "[   42|a  |00a]"},
      {"100%% done", {}, "100% done"},
      {"%ld and %I64d", {7, 8}, "7 and 8"},
      {"%c", {65}, "A"},
      {"%f from an integer", {2}, "2.000000 from an integer"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatChecked(c.format, c.args), c.expected) << c.format;
}

// A mismatch affects only its own conversion: "%s and %s" with one argument still fills the first.
TEST(FormatChecked, LeavesConversionsWithoutAFittingArgumentAsWritten) {
  struct Case {
    const char* format;
    std::initializer_list<TextArg> args;
    const char* expected;
  };
  const Case cases[] = {
      {"%s and %s", {"one"}, "one and %s"},
      {"%s", {5}, "%s"},
      {"%d", {"text"}, "%d"},
      {"%n%p", {1, 2}, "%n%p"},
      {"%*d", {5, 6}, "%*d"},
      {"%99999d", {1}, "%99999d"},
      {"end %", {}, "end %"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatChecked(c.format, c.args), c.expected) << c.format;
  // A null format gives an empty string.
  EXPECT_EQ(FormatChecked(nullptr, {}), "");
  // Output is capped at 1023 characters, so 3000 are cut rather than refused.
  EXPECT_EQ(FormatChecked("%s", {std::string(3000, 'x')}).size(), 1023u);
}
