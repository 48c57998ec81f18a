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
      // A code page that combines characters holds its last one back until
      // the text ends: it must still come out.
      {1258, u"\u0111a", "\xF0" "a"},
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

#ifndef _WIN32
#include <iconv.h>

#include <cerrno>

// Every character of the basic plane comes out of the one-byte code pages
// as iconv writes it on its own: the converter kept from one text to the
// next starts each text afresh.
TEST(CodePage, OneByteCodePagesMatchIconvOnEveryCharacter) {
  for (unsigned code_page : {1250u, 1251u, 1252u, 1253u, 874u}) {
    const std::string name = "CP" + std::to_string(code_page);
    iconv_t cd = iconv_open(name.c_str(), "UTF-16LE");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << name;
    int differ = 0;
    for (unsigned v = 0x80; v < 0x10000; ++v) {
      if (v >= 0xD800 && v < 0xE000) continue;
      char in_bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
      char out_bytes[8];
      char* in = in_bytes;
      char* dst = out_bytes;
      std::size_t left = 2, room = sizeof out_bytes;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      std::string expected = iconv(cd, &in, &left, &dst, &room) == static_cast<std::size_t>(-1)
                                 ? std::string("?")
                                 : std::string(out_bytes, static_cast<std::size_t>(dst - out_bytes));
      const char16_t unit = static_cast<char16_t>(v);
      std::string out;
      ASSERT_TRUE(platform::WideToMultiByte(code_page, &unit, 1, out));
      if (out != expected && ++differ <= 3) ADD_FAILURE() << name << " U+" << std::hex << v;
    }
    iconv_close(cd);
  }
  // A pair beyond the basic plane is one default character, as iconv gives it.
  const std::u16string pair = u"a\U0001F600b";
  std::string out;
  ASSERT_TRUE(platform::WideToMultiByte(1252, pair.data(), pair.size(), out));
  EXPECT_EQ(out, "a?b");
}
#endif
