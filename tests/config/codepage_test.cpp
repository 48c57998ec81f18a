#include <gtest/gtest.h>

#include "platform/codepage.h"

TEST(CodePage, ConvertsToAndFromMultibyte) {
  struct Case {
    unsigned code_page;
    std::u16string wide;
    std::string bytes;
  } cases[] = {
      {1252, u"caf\u00E9 \u20AC", "caf\xE9 \x80"},
      {949, u"\uD55C\uAE00", "\xC7\xD1\xB1\xDB"},
      {65001, u"\uD55C", "\xED\x95\x9C"},
      {1252, u"", ""},
      // ASCII between other characters, and a character beyond 16 bits.
      {949, u"A\uD55C1\uAE00\uD55Cz", "A\xC7\xD1" "1\xB1\xDB\xC7\xD1z"},
      {65001, u"x\U0001F600y\u00E9", "x\xF0\x9F\x98\x80y\xC3\xA9"},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(platform::WideToMultiByte(c.code_page, c.wide.data(), c.wide.size(), out)) << c.code_page;
    EXPECT_EQ(out, c.bytes) << c.code_page;
    std::u16string back;
    ASSERT_TRUE(platform::MultiByteToWide(c.code_page, c.bytes.data(), c.bytes.size(), back)) << c.code_page;
    EXPECT_EQ(back, c.wide) << c.code_page;
  }
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks) {
  std::u16string wide = u"a\uD55Cb";
  std::string out;
  ASSERT_TRUE(platform::WideToMultiByte(1252, wide.data(), wide.size(), out));
  EXPECT_EQ(out, "a?b");
  // A lone surrogate, and one before ASCII, in a run with mappable characters.
  const std::u16string lone{u'\u00E9', char16_t{0xD800}, u'x', char16_t{0xDC00}};
  ASSERT_TRUE(platform::WideToMultiByte(1252, lone.data(), lone.size(), out));
  EXPECT_EQ(out, "\xE9?x?");
}

TEST(CodePage, LowersOnlyAsciiLetters) {
  std::string name = "English\\RUN.DAT \xC7\xD1\x41";
  platform::LowerAsciiBytes(name);
  EXPECT_EQ(name, "english\\run.dat \xC7\xD1\x61");
}
