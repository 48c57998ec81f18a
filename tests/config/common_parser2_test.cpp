/*
 * Writes small tab-separated tables to scratch files and checks what the parser gives back by row
 * and column name, through a cursor walk, or as error text. In these tables a "#" line names the
 * columns, a "$" line gives their types, and later lines hold a row name followed by its cells. A
 * loaded parser refuses another Initialize, so tests that run through a list of tables make a
 * fresh parser for each one. Many checks compare the error text whole, so its wording, its line
 * and column numbers and its final newline are all fixed here.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "config/common_parser2.h"
#include "platform/message_box_recorder.h"
#include "test_support.h"

namespace {

class Parser2Test : public test_support::ScratchTest {
 protected:
  // Loads a table written as UTF-8 (converted to UTF-16) under the display name T.dat.
  int Load(const std::string& utf8, unsigned code_page = 0) {
    return parser_.Initialize(Put("t.dat", test_support::Utf16(utf8)).c_str(), "T.dat", code_page);
  }
  std::string Text(const char* row, const char* column) {
    const void* p = parser_.GetValuePtr(row, column);
    return p ? static_cast<const char*>(p) : "<none>";
  }
  // For INT cells, which are copied out as 4 bytes. A failed lookup is reported but does not stop
  // the test, and 0 comes back.
  std::int32_t Int(const char* row, const char* column) {
    std::int32_t v = 0;
    std::size_t size = 0;
    EXPECT_EQ(parser_.GetValue(row, column, &v, sizeof v, &size), 1) << row << "/" << column;
    EXPECT_EQ(size, 4u);
    return v;
  }

  CommonParser2 parser_;
};

// Note has type CMT and is not stored, so Level, third among the names, is the second stored
// column. The row name is not counted as a column either.
const char kThreeColumns[] =
    "; a comment line\n"
    "#\tName\tNote\tLevel\n"
    "$\tSTR\tCMT\tINT\n"
    "first\tAlpha\tignored\t1\n"
    "second\tBeta\tignored\t2\n"
    "third\tGamma\tignored\t3\n";

TEST_F(Parser2Test, LoadsStoredColumnsAndSkipsCommentColumns) {
  platform::MessageBoxRecorder boxes;
  ASSERT_EQ(Load(kThreeColumns), 1) << parser_.GetErrorText();
  EXPECT_EQ(parser_.StoredColumnCount(), 2);
  EXPECT_EQ(parser_.RowCount(), 3);
  int type = 0, ordinal = 0, rows = 0;
  ASSERT_EQ(parser_.GetColumnInfo("Level", &type, &ordinal, &rows), 1);
  EXPECT_EQ(type, CommonParser2::kInt);
  EXPECT_EQ(ordinal, 2);
  EXPECT_EQ(rows, 3);
  EXPECT_NE(parser_.FindColumnKey("Level"), 0u);
  EXPECT_EQ(Text("second", "Name"), "Beta");
  EXPECT_EQ(Int("third", "Level"), 3);
  // Lookups that succeed raise no message box; the miss below raises exactly one, besides
  // returning key 0.
  EXPECT_TRUE(boxes.Boxes().empty());

  EXPECT_EQ(parser_.FindColumnKey("Note"), 0u);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Cannot Find Column - Column Name [ Note ]");
  EXPECT_EQ(boxes.Boxes()[0].caption, "CommonParser2");
  EXPECT_EQ(parser_.GetValuePtr("first", "Note"), nullptr);
}

TEST_F(Parser2Test, NamesAreComparedExactly) {
  platform::MessageBoxRecorder boxes;
  ASSERT_EQ(Load("#\tText\n$\tSTR\nRow\tvalue\n"), 1);
  EXPECT_EQ(parser_.ColumnExists("Text"), 1);
  EXPECT_EQ(parser_.ColumnExists("TEXT"), 0);
  EXPECT_EQ(parser_.ColumnExists("text"), 0);
  EXPECT_EQ(parser_.RowExists("Row"), 1);
  EXPECT_EQ(parser_.RowExists("row"), 0);
  // A null name gives key 0, the same answer as a name that is not found.
  EXPECT_EQ(parser_.FindRowKey(nullptr), 0u);
  int ordinal = 0, columns = 0;
  EXPECT_EQ(parser_.GetRowInfo("Row", &ordinal, &columns), 1);
  // Ordinals count from 1, for rows as for columns.
  EXPECT_EQ(ordinal, 1);
  EXPECT_EQ(columns, 1);
}

struct BadTable {
  const char* label;
  const char* table;
  const char* error;
};

TEST_F(Parser2Test, RejectsBrokenTablesWithTheirMessages) {
  const BadTable cases[] = {
      {"no type line", "#\ta\nr\t1\n",
       "OCP2 Error [ T.dat:Initialize ] - Cannot Find Index Name (#) or Column Type ($) Command!"},
      {"nothing at all", "", "OCP2 Error [ T.dat:Initialize ] - Cannot Find Index Name (#) or Column Type ($) Command!"},
      {"types wanting", "#\ta\tb\tc\n$\tINT\tINT\nr\t1\t2\t3\n",
       "OCP2 Error [ T.dat:Initialize ][ Line:2 ] - Type Count of Command Line is Wanting! (Std:3, Cur:2)"},
      {"types large", "#\ta\n$\tINT\tSTR\nr\t1\n",
       "OCP2 Error [ T.dat:Initialize ][ Line:2 ] - Type Count of Command Line is Large! (Std:1, Cur:2)"},
      {"type invalid", "#\ta\tb\n$\tINT\tTXT\nr\t1\tx\n",
       "OCP2 Error [ T.dat:Initialize ][ Line:2,Col:3 ] - Type Name of Command Line ( TXT ) is Invalid!\n"},
      {"column twice", "#\ta\ta\n$\tINT\tINT\nr\t1\t2\n",
       "OCP2 Error [ T.dat:Initialize ][ Line:1,Col:3 ] - Command Line Column Index ( a )'s HashCode is Already "
       "Exist in ( Col:2 )!\n"},
      {"row twice", ";c\n#\ta\n$\tINT\n;c\nr\t1\nx\t2\n;c\n;c\nr\t3\n",
       "OCP2 Error [ T.dat:Initialize ][ Line:9 ] - Line Index ( r )'s HashCode is Already Exist in ( Line:5 )!\n"},
      {"data large", "; c\n#\ta\n$\tINT\nr\t1\ns\t2\t3\n",
       "OCP2 Error [ T.dat:ParseDataBlocks ][ Line:5 ] - Column Count of Data Line is Large! (Std:2, Cur:3)\n"},
      {"data wanting", "#\ta\tb\n$\tINT\tINT\n\nr\t1\t2\ns\t1\n",
       "OCP2 Error [ T.dat:ParseDataBlocks ][ Line:5 ] - Column Count of Data Line is Wanting! (Std:3, Cur:2)\n"},
  };
  for (const BadTable& c : cases) {
    CommonParser2 parser;
    std::string path = Put("bad.dat", test_support::Utf16(c.table));
    EXPECT_EQ(parser.Initialize(path.c_str(), "T.dat", 0), 0) << c.label;
    EXPECT_EQ(std::string(parser.GetErrorText()), c.error) << c.label;
    EXPECT_FALSE(parser.IsInitialized()) << c.label;
  }
}

TEST_F(Parser2Test, TableWithoutDataLinesFailsSilently) {
  // The return value is the only sign of this failure, so a caller that looks just at the error
  // text would miss it.
  EXPECT_EQ(Load("#\ta\n$\tINT\n; no rows\n"), 0);
  EXPECT_STREQ(parser_.GetErrorText(), "");
}

TEST_F(Parser2Test, FileThatIsNotUtf16IsRefused) {
  // Put gets the plain bytes here, without the UTF-16 conversion that Load does.
  std::string path = Put("ansi.dat", "#\ta\n$\tINT\nr\t1\n");
  EXPECT_EQ(parser_.Initialize(path.c_str(), "T.dat", 0), 0);
  EXPECT_STREQ(parser_.GetErrorText(), "OCP2 Error [ T.dat:Initialize ] - This File is not Based UNICODE!");
  std::string missing = Path("missing.dat");
  // With no display name given, the message shows the path instead.
  EXPECT_EQ(parser_.Initialize(missing.c_str(), nullptr, 0), 0);
  EXPECT_EQ(std::string(parser_.GetErrorText()), "OCP2 Error [ " + missing + ":Initialize ] - Cannot Open File!");
}

TEST_F(Parser2Test, SecondInitializeIsRefusedAndResetKeepsTheError) {
  ASSERT_EQ(Load("#\ta\n$\tINT\nr\t1\n"), 1);
  std::string path = Path("t.dat");
  // The refusal sets an error but leaves the loaded table in place; only Reset drops it, and Reset
  // in turn leaves the error text alone.
  EXPECT_EQ(parser_.Initialize(path.c_str(), nullptr, 0), 0);
  EXPECT_EQ(std::string(parser_.GetErrorText()), "OCP2 Error [ " + path + ":Initialize ] - File is NULL or already Exist!");
  EXPECT_TRUE(parser_.IsInitialized());
  parser_.Reset();
  EXPECT_FALSE(parser_.IsInitialized());
  EXPECT_EQ(std::string(parser_.GetErrorText()), "OCP2 Error [ " + path + ":Initialize ] - File is NULL or already Exist!");
  EXPECT_EQ(parser_.GetValuePtr("r", "a"), nullptr);
}

TEST_F(Parser2Test, ConvertsEveryCellType) {
  // Numbers out of range are clamped: 3000000000 in an INT cell becomes 2147483647. Leading spaces
  // are skipped, and reading stops at the first character that is not a digit, so "-42abc" gives
  // -42. Hex cells may carry 0x, and -1 wraps to 0xFFFFFFFF. A chr cell keeps its first character.
  ASSERT_EQ(Load("#\tc\ti\th\tq\n$\tchr\tINT\tHex\tI64\n"
                 "r1\tA\t3000000000\t1f\t9223372036854775807\n"
                 "r2\tBx\t-3000000000\t0x1F\t-42abc\n"
                 "r3\tz\t  12\t-1\t99999999999999999999\n"),
            1)
      << parser_.GetErrorText();
  auto u32 = [&](const char* r, const char* c) { return *static_cast<const std::uint32_t*>(parser_.GetValuePtr(r, c)); };
  auto i64 = [&](const char* r, const char* c) { return *static_cast<const std::int64_t*>(parser_.GetValuePtr(r, c)); };
  EXPECT_EQ(*static_cast<const std::uint8_t*>(parser_.GetValuePtr("r2", "c")), 'B');
  EXPECT_EQ(Int("r1", "i"), 2147483647);
  EXPECT_EQ(Int("r2", "i"), -2147483647 - 1);
  EXPECT_EQ(Int("r3", "i"), 12);
  EXPECT_EQ(u32("r1", "h"), 31u);
  EXPECT_EQ(u32("r2", "h"), 31u);
  EXPECT_EQ(u32("r3", "h"), 0xFFFFFFFFu);
  EXPECT_EQ(i64("r1", "q"), INT64_MAX);
  EXPECT_EQ(i64("r2", "q"), -42);
  EXPECT_EQ(i64("r3", "q"), INT64_MAX);
}

TEST_F(Parser2Test, ResolvesTextEscapes) {
  // The doubled backslashes put a single backslash in the file, so the parser itself meets the
  // escape. A newline escape becomes two characters, line feed then carriage return. An unknown
  // escape such as \q vanishes with its letter, and a lone backslash at the end of a cell is
  // dropped.
  ASSERT_EQ(Load("#\tText\n$\tSTR\n"
                 "nl\ta\\nb\n"
                 "nul\ta\\0b\n"
                 "other\ta\\qb\n"
                 "slash\ta\\\\b\n"
                 "tab\ta\\tb\n"
                 "end\tab\\\n"),
            1)
      << parser_.GetErrorText();
  EXPECT_EQ(Text("nl", "Text"), std::string("a\n\rb"));
  EXPECT_EQ(Text("nul", "Text"), "a");
  EXPECT_EQ(Text("other", "Text"), "ab");
  EXPECT_EQ(Text("slash", "Text"), "a\\b");
  EXPECT_EQ(Text("tab", "Text"), "a\tb");
  EXPECT_EQ(Text("end", "Text"), "ab");
  std::size_t size = 0;
  char small[3];
  // A null buffer asks for the size alone. It is 4 for a, line feed, carriage return and b,
  // without the terminator, so 3 bytes are refused and 5 hold the text with its end.
  EXPECT_EQ(parser_.GetValue("nl", "Text", nullptr, 0, &size), 1);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(parser_.GetValue("nl", "Text", small, sizeof small, &size), 0);
  char fits[5];
  EXPECT_EQ(parser_.GetValue("nl", "Text", fits, sizeof fits, &size), 1);
  EXPECT_STREQ(fits, "a\n\rb");
}

// Texts are kept together in blocks: every one, long or short, on either
// side of a block's end, must keep its own bytes and terminator.
TEST_F(Parser2Test, EveryTextKeepsItsValueInALargeTable) {
  std::string table = "#\tText\n$\tSTR\n";
  auto value = [](int i) {
    // This hits rows 7, 507, 1007 and so on up to 2507; row 7 gets 5007 letters h.
    if (i % 500 == 7) return std::string(5000 + i, static_cast<char>('a' + i % 26));  // longer than a block's share
    return "text" + std::to_string(i);
  };
  const int rows = 3000;
  for (int i = 0; i < rows; ++i) table += "r" + std::to_string(i) + "\t" + value(i) + "\n";
  ASSERT_EQ(Load(table), 1) << parser_.GetErrorText();
  // Compared only after the whole table is loaded, so a text overwritten by a later one would show
  // up.
  for (int i = 0; i < rows; ++i) {
    const std::string row = "r" + std::to_string(i);
    ASSERT_EQ(Text(row.c_str(), "Text"), value(i)) << row;
  }
}

TEST_F(Parser2Test, TextCellsTakeTheTablesCodePage) {
  // The three UTF-8 bytes become one UTF-16 unit in the file, which code page 949 then stores as
  // two bytes.
  ASSERT_EQ(Load("#\tText\n$\tSTR\nko\t\xED\x95\x9C\n", 949), 1) << parser_.GetErrorText();  // U+D55C
  EXPECT_EQ(Text("ko", "Text"), "\xC7\xD1");
}

TEST_F(Parser2Test, WalksRowsAndColumns) {
  ASSERT_EQ(Load(kThreeColumns), 1);
  // Key 0 starts at the first row, and direction 0 walks along rows.
  ASSERT_EQ(parser_.SetCursor(0, 0), 1);
  EXPECT_EQ(parser_.SetCursor(0, 0), 0);  // one walk at a time
  std::vector<std::string> names;
  do {
    EXPECT_EQ(parser_.GetCursorKey(nullptr), parser_.FindRowKey(names.empty() ? "first" : names.size() == 1 ? "second" : "third"));
    // The argument 1 moves on to the next column after reading, so the call below finds Level;
    // with 0 the cursor stays. AdvanceCursor then goes to the next row and back to its first
    // column.
    names.push_back(static_cast<const char*>(parser_.GetCursorValuePtr(1)));
    EXPECT_EQ(*static_cast<const std::int32_t*>(parser_.GetCursorValuePtr(0)), static_cast<int>(names.size()));
    EXPECT_EQ(parser_.StepCursor(), 0);  // Level is the last stored column
  } while (parser_.AdvanceCursor());
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  // A failed advance leaves the cursor on the last row, as the key shows.
  EXPECT_EQ(parser_.AdvanceCursor(), 0);
  EXPECT_EQ(parser_.GetCursorKey(nullptr), parser_.FindRowKey("third"));
  parser_.ClearCursor();
  EXPECT_EQ(parser_.GetCursorKey(nullptr), 0u);

  // Down the Level column.
  ASSERT_EQ(parser_.SetCursor(parser_.FindColumnKey("Level"), 1), 1);
  int direction = 0;
  EXPECT_EQ(parser_.GetCursorKey(&direction), parser_.FindColumnKey("Level"));
  EXPECT_EQ(direction, 1);
  std::int32_t v = 0;
  std::size_t size = 0;
  int sum = 0;
  for (int more = 1; more;) {
    // The result tells whether another cell follows, not whether this one was read: the third call
    // returns 0 yet still delivers 3, so v is added before the loop ends.
    more = parser_.GetCursorValue(&v, sizeof v, &size, 1);
    sum += v;
  }
  EXPECT_EQ(sum, 6);
  EXPECT_EQ(parser_.AdvanceCursor(), 0);
  parser_.ClearCursor();
  // NameKey makes a key even for a name the table lacks; SetCursor is what refuses it.
  EXPECT_EQ(parser_.SetCursor(parser_.NameKey("nothing"), 0), 0);
}

// Lines that one pass reads as rows and the other does not must never put a
// cell outside the array or a value in another row.
TEST_F(Parser2Test, LinesThatThePassesDisagreeOnAreRefused) {
  const char* tables[] = {
      "#\ta\n$\tINT\nr\t1\n#stray\t2\n",
      "#\ta\n$\tINT\nr\t1\n$stray\t2\n",
      "#\ta\n$\tSTR\nr\tx\n##\n",
  };
  for (const char* t : tables) {
    CommonParser2 parser;
    std::string path = Put("odd.dat", test_support::Utf16(t));
    EXPECT_EQ(parser.Initialize(path.c_str(), "T.dat", 0), 0) << t;
  }
  // A title line ahead of the column line is ignored by both passes.
  ASSERT_EQ(Load("Title of the table\n#\ta\n$\tINT\nr\t7\n"), 1) << parser_.GetErrorText();
  EXPECT_EQ(Int("r", "a"), 7);
}

TEST_F(Parser2Test, ManyErrorsStayWithinTheErrorText) {
  std::string table = "#\ta\n$\tINT\n";
  for (int i = 0; i < 200; ++i) table += "same\t1\n";
  EXPECT_EQ(Load(table), 0);
  std::string error = parser_.GetErrorText();
  EXPECT_LT(error.size(), 1024u);
  EXPECT_NE(error.find("HashCode is Already Exist"), std::string::npos);
  // Whole messages only, as many as fit: the next would have passed the limit.
  const std::string first = error.substr(0, error.find('\n') + 1);
  EXPECT_EQ(first, "OCP2 Error [ T.dat:Initialize ][ Line:4 ] - Line Index ( same )'s HashCode is Already Exist in ( "
                   "Line:3 )!\n");
  ASSERT_GE(error.size(), 2u);
  EXPECT_EQ(error.substr(error.size() - 2), "!\n");
  // The first message has 107 characters, so nine of about that length fit below 1024 and a tenth
  // does not. If there were still room for one as long as the first, messages would have been
  // dropped too early.
  EXPECT_GE(error.size() + first.size(), 1024u);
}

TEST_F(Parser2Test, InitializesFromTheCallersStream) {
  std::string path = Put("s.dat", test_support::Utf16("#\ta\n$\tINT\nr\t5\n"));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // The caller opens and closes the stream; the table is fully read by the time Initialize
  // returns.
  ASSERT_EQ(parser_.Initialize(f, "S.dat", 0), 1);
  std::fclose(f);  // the parser does not read it any more
  EXPECT_EQ(Int("r", "a"), 5);
  // The cast picks the stream overload, as a bare nullptr would fit the path one too. With no name
  // passed, the message still shows S.dat from the first call.
  EXPECT_EQ(parser_.Initialize(static_cast<std::FILE*>(nullptr), nullptr, 0), 0);
  EXPECT_STREQ(parser_.GetErrorText(), "OCP2 Error [ S.dat:Initialize ] - File is NULL or already Exist!");
}

}  // namespace
