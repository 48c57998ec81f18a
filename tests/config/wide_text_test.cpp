// The line and field helpers of the UTF-16 tables, on the boundaries their
// fast paths draw: where a line ends, where a piece of a long line ends,
// which units cut a line and which separate fields.
#include "config/wide_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// UTF-16LE bytes of `units`, plus `tail` raw bytes.
std::string Bytes(std::u16string_view units, std::string_view tail = {}) {
  std::string out;
  for (char16_t u : units) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out.append(tail);
}

std::vector<std::u16string> Lines(const std::string& bytes) {
  std::vector<std::u16string> lines;
  std::u16string line;
  std::size_t pos = 0;
  while (wide_text::ReadLine(bytes, pos, line)) lines.push_back(line);
  return lines;
}

TEST(WideText, LinesEndAfterTheirLineFeedUnitOnly) {
  struct Case {
    std::string bytes;
    std::vector<std::u16string> lines;
  } cases[] = {
      {Bytes(u"a\tb\nc\n"), {u"a\tb\n", u"c\n"}},
      {Bytes(u"last line without LF"), {u"last line without LF"}},
      // 0A in the high byte, or with a high byte, is not a line feed.
      {Bytes(u"x\u0A0Ay\u010Az\n"), {u"x\u0A0Ay\u010Az\n"}},
      // A stray odd byte at the end carries no unit.
      {Bytes(u"ab", "\n"), {u"ab"}},
      {Bytes(u"", "\n"), {}},
      {Bytes(u"\n\n"), {u"\n", u"\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.bytes), c.lines);
}

TEST(WideText, ALongLineReadsInPiecesOfTheLimit) {
  const std::size_t piece = wide_text::kLineUnits - 1;
  std::u16string text(2 * piece + 5, u'q');
  text.back() = u'\n';
  const auto lines = Lines(Bytes(text));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::u16string(piece, u'q'));
  EXPECT_EQ(lines[1], std::u16string(piece, u'q'));
  EXPECT_EQ(lines[2], u"qqqq\n");
}

TEST(WideText, CuttersAndSeparators) {
  EXPECT_EQ(wide_text::CutAtAny(u"name;comment", u";\r\n"), u"name");
  EXPECT_EQ(wide_text::CutAtAny(u"a$b#c", u"#$"), u"a");
  EXPECT_EQ(wide_text::CutAtAny(u"no cutter here", u";\r\n"), u"no cutter here");
  // A unit that differs from a cutter by 64 is not that cutter.
  EXPECT_EQ(wide_text::CutAtAny(u"a{b;", u";"), u"a{b");
  EXPECT_EQ(wide_text::CutAtAny(u"a\u013Bb;", u";"), u"a\u013Bb");
  // Cutters beyond the punctuation still cut.
  EXPECT_EQ(wide_text::CutAtAny(u"ab\uAC00cd|e", u"|\uAC00"), u"ab");

  std::vector<std::u16string_view> fields;
  wide_text::SplitFields(u"\t\tRow 1\t\t 2 \r\nx\n", fields);
  EXPECT_EQ(fields, (std::vector<std::u16string_view>{u"Row 1", u" 2 ", u"x"}));
  wide_text::SplitFields(u"\t\r\n", fields);
  EXPECT_TRUE(fields.empty());
}

}  // namespace
