#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "config/table_reader.h"
#include "platform/message_box_recorder.h"

namespace {

// A stream over `text` that closes itself.
struct Stream {
  explicit Stream(const std::string& text) : f(std::tmpfile()) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
  }
  ~Stream() { std::fclose(f); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  std::FILE* f;
};

struct OpenCase {
  const char* label;
  std::string text;
  int result, error_line, error_kind;
};

TEST(TableReader, OpenCountsDataLinesOrNamesTheBadLine) {
  const OpenCase cases[] = {
      {"empty file", "", 0, -1, 0},
      {"only comments", ";one\n;two\n", 0, -1, 0},
      {"no header", "1\t2\n", 0, -1, 0},
      {"header only", "#a\tb\n", 0, 0, 0},
      {"two fields", "#a\tb\n1\t2\n", 1, 0, 0},
      {"run of tabs is one separator", "#a\tb\n1\t\t2\n", 1, 0, 0},
      {"three fields under two columns", ";c\n\n#a\tb\n1\t2\n1\t2\t3\n", 0, 5, 0},
      {"one field under two columns", "#a\tb\n1\t2\n\n1\n", 0, 4, 1},
      {"comment after a field", "#a\tb\nx\ty;z\n", 1, 0, 0},
      {"hash inside counts as text when scanning", "#a\tb\na\tb#c\n", 1, 0, 0},
      {"hash line after header is checked", "#a\tb\n1\t2\n#x\n", 0, 3, 1},
      {"second hash ends the header", "#a\tb#c\td\n1\t2\n", 1, 0, 0},
      {"lines before the header are ignored", "x\ty\tz\n#a\n1\n", 1, 0, 0},
  };
  for (const OpenCase& c : cases) {
    Stream s(c.text);
    TableReader r;
    int line = 99, kind = 99;
    EXPECT_EQ(r.Open(s.f, &line, &kind), c.result) << c.label;
    EXPECT_EQ(line, c.error_line) << c.label;
    EXPECT_EQ(kind, c.error_kind) << c.label;
  }
}

TEST(TableReader, OpenRefusesNullAndSecondStream) {
  TableReader r;
  int line = 0, kind = 0;
  EXPECT_EQ(r.Open(nullptr, &line, &kind), -1);
  Stream s("#a\n1\n");
  EXPECT_EQ(r.Open(s.f, &line, &kind), 1);
  EXPECT_EQ(r.Open(s.f, &line, &kind), -1);
  EXPECT_EQ(r.column_count(), 1);
}

TEST(TableReader, FieldsComeInOrderWithLineAndColumn) {
  Stream s(";c\nlead\n#a\tb\n\nx\ty;z\n#skipped\ta\n a \tb#c\n");
  TableReader r;
  int line = 0, kind = 0, col = 0;
  ASSERT_EQ(r.Open(s.f, &line, &kind), 3);
  char buf[16];
  // A line ahead of the header is handed out by the reading pass.
  EXPECT_EQ(r.NextLine(), 2);
  ASSERT_EQ(r.ReadString(buf, 15, &line, &col), 1);
  EXPECT_STREQ(buf, "lead");
  EXPECT_EQ(r.NextLine(), 5);
  ASSERT_EQ(r.ReadString(buf, 15, &line, &col), 1);
  EXPECT_STREQ(buf, "x");
  EXPECT_EQ(line, 5);
  EXPECT_EQ(col, 1);
  ASSERT_EQ(r.ReadString(buf, 15, &line, &col), 1);
  EXPECT_STREQ(buf, "y");
  EXPECT_EQ(col, 2);
  EXPECT_EQ(r.ReadString(buf, 15, &line, &col), 0);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(r.current_column(), 2);
  // The "#" line is skipped; inside a line "#" ends the content; spaces stay.
  EXPECT_EQ(r.NextLine(), 7);
  ASSERT_EQ(r.ReadString(buf, 15, &line, &col), 1);
  EXPECT_STREQ(buf, " a ");
  ASSERT_EQ(r.ReadString(buf, 15, &line, &col), 1);
  EXPECT_STREQ(buf, "b");
  EXPECT_EQ(r.current_line(), r.total_lines());
  EXPECT_EQ(r.NextLine(), 0);
}

TEST(TableReader, NumbersConvertLikeStrtolWithSaturation) {
  Stream s("#a\tb\tc\td\te\tf\tg\n300\t99999999999\t-12abc\tabc\t99999999999999999999\t1.5e2\t-70000\n");
  TableReader r;
  int line = 0, kind = 0, col = 0;
  ASSERT_EQ(r.Open(s.f, &line, &kind), 1);
  ASSERT_EQ(r.NextLine(), 2);
  std::int8_t i8 = 0;
  std::int32_t i32 = 0, none = 7, neg = 0;
  std::int64_t i64 = 0;
  double real = 0;
  std::int16_t i16 = 0;
  EXPECT_EQ(r.ReadInt8(&i8, &line, &col), 1);
  EXPECT_EQ(i8, 44);
  EXPECT_EQ(r.ReadInt32(&i32, &line, &col), 1);
  EXPECT_EQ(i32, 2147483647);
  EXPECT_EQ(r.ReadInt32(&neg, &line, &col), 1);
  EXPECT_EQ(neg, -12);
  EXPECT_EQ(r.ReadInt32(&none, &line, &col), 1);
  EXPECT_EQ(none, 0);
  EXPECT_EQ(r.ReadInt64(&i64, &line, &col), 1);
  EXPECT_EQ(i64, INT64_MAX);
  EXPECT_EQ(r.ReadReal(&real, &line, &col), 1);
  EXPECT_DOUBLE_EQ(real, 150.0);
  EXPECT_EQ(r.ReadInt16(&i16, &line, &col), 1);
  EXPECT_EQ(i16, static_cast<std::int16_t>(static_cast<std::uint32_t>(-70000) & 0xFFFF));
  EXPECT_EQ(col, 7);
}

TEST(TableReader, StringIsCutAtTheGivenSize) {
  Stream s("#a\nabcdef\n");
  TableReader r;
  int line = 0, kind = 0, col = 0;
  ASSERT_EQ(r.Open(s.f, &line, &kind), 1);
  ASSERT_EQ(r.NextLine(), 2);
  char dest[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(r.ReadString(nullptr, 3, &line, &col), 0);
  EXPECT_EQ(r.ReadString(dest, 0, &line, &col), 0);
  dest[3] = '\0';  // the caller's terminator, one past the size it passes
  ASSERT_EQ(r.ReadString(dest, 3, &line, &col), 1);
  EXPECT_STREQ(dest, "abc");
}

TEST(TableReader, LongLinesCountAsSeveralLines) {
  std::string text = "#a\n" + std::string(5000, 'x') + "\n1\n";
  Stream s(text);
  TableReader r;
  int line = 0, kind = 0;
  ASSERT_EQ(r.Open(s.f, &line, &kind), 3);
  EXPECT_EQ(r.total_lines(), 4);
  EXPECT_EQ(r.NextLine(), 2);
  EXPECT_EQ(r.NextLine(), 3);
  EXPECT_EQ(r.NextLine(), 4);
}

TEST(TableReader, ResetDetachesWithoutClosing) {
  Stream s("#a\n1\n");
  TableReader r;
  int line = 0, kind = 0;
  ASSERT_EQ(r.Open(s.f, &line, &kind), 1);
  r.Reset();
  EXPECT_EQ(r.NextLine(), 0);
  EXPECT_EQ(std::fseek(s.f, 0, SEEK_SET), 0);  // still open
  EXPECT_EQ(r.Open(s.f, &line, &kind), 1);
}

TEST(ReportTableError, ShowsFormattedTextCutTo1023) {
  platform::MessageBoxRecorder boxes;
  ReportTableError("Error [ %s | %d ]", "x.dat", 7);
  ReportTableError("%s", std::string(3000, 'y').c_str());
  auto b = boxes.Boxes();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].text, "Error [ x.dat | 7 ]");
  EXPECT_EQ(b[0].caption, "OCP ERROR");
  EXPECT_EQ(b[0].flags, platform::kMbOk | platform::kMbIconError);
  EXPECT_EQ(b[1].text.size(), 1023u);
}

}  // namespace
