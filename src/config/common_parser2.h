// CommonParser2 loads a UTF-16 table file ("#" column line, "$" type line,
// one data line per row) into memory and answers lookups by row and column
// name through seeded 64-bit name keys. Text cells are converted to
// multibyte text in the code page that the caller chooses per table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "config/text_arena.h"

class CommonParser2 {
 public:
  enum ColumnType : std::int32_t { kUntyped = 0, kChr = 1, kInt = 2, kHex = 3, kI64 = 4, kStr = 5, kCmt = 6 };

  struct Cell {
    std::int32_t type = kUntyped;
    union Value {
      std::uint8_t chr;
      std::int32_t i32;
      std::uint32_t u32;
      std::int64_t i64;
      const char* str;
    } value{};
  };

  CommonParser2() = default;
  ~CommonParser2();
  CommonParser2(const CommonParser2&) = delete;
  CommonParser2& operator=(const CommonParser2&) = delete;

  // From a path (read whole, then closed); `display_name` null: the path is shown.
  int Initialize(const char* path, const char* display_name, unsigned code_page);
  // From the caller's stream, read whole from its start; the parser no
  // longer reads it afterwards. `display_name` null keeps the current file name.
  int Initialize(std::FILE* stream, const char* display_name, unsigned code_page);
  // From the bytes of a table file already in memory (a container member).
  int Initialize(std::string_view bytes, const char* display_name, unsigned code_page);
  // Frees the table; the error text and the file name stay.
  void Reset();
  // The error text in the table's code page, at most 2047 bytes.
  const char* GetErrorText();
  bool IsInitialized() const { return loaded_; }

  std::uint64_t NameKey(const char* name) const;
  // A missing column is reported in a "CommonParser2" message box and gives 0.
  std::uint64_t FindColumnKey(const char* name) const;
  std::uint64_t FindRowKey(const char* name) const;
  int RowExists(const char* name) const;
  int ColumnExists(const char* name) const;
  int GetRowInfo(const char* name, int* ordinal, int* columns) const;
  int GetColumnInfo(const char* name, int* type, int* ordinal, int* rows) const;

  // Copies the value into `buffer` (when given) and reports its size: 1, 4,
  // 4 or 8 bytes, or the text length for a text cell (copied with its
  // terminator). A buffer smaller than the copy fails with nothing copied.
  int GetValue(std::uint64_t row, std::uint64_t column, void* buffer, std::size_t capacity,
               std::size_t* size) const;
  int GetValue(const char* row, const char* column, void* buffer, std::size_t capacity, std::size_t* size) const;
  // Address of the value slot, or of the text for a text cell; null when missing.
  const void* GetValuePtr(std::uint64_t row, std::uint64_t column) const;
  const void* GetValuePtr(const char* row, const char* column) const;
  // The typed cell itself, for callers that must check the type first.
  const Cell* GetCell(std::uint64_t row, std::uint64_t column) const;

  // Walks: direction 0 moves over rows, non-zero over columns; key 0 starts
  // at the first row or column.
  int SetCursor(std::uint64_t key, int direction);
  void ClearCursor();
  int AdvanceCursor();
  int StepCursor();
  int GetCursorValue(void* buffer, std::size_t capacity, std::size_t* size, int step);
  const void* GetCursorValuePtr(int step);
  const Cell* GetCursorCell(int step);
  std::uint64_t GetCursorKey(int* direction) const;

  int RowCount() const { return row_count_; }
  int StoredColumnCount() const { return stored_columns_; }

 private:
  struct RowEntry {
    std::int32_t type = 0;
    std::int32_t ordinal = 0;
    std::int32_t line = 0;
  };
  struct ColumnEntry {
    std::int32_t type = kUntyped;
    std::int32_t ordinal = 0;
    std::int32_t position = 0;
  };
  struct MessageArg {
    MessageArg(int n) : number(n) {}
    MessageArg(std::u16string_view t) : is_text(true), text(t) {}
    MessageArg(const std::u16string& t) : is_text(true), text(t) {}
    bool is_text = false;
    int number = 0;
    std::u16string_view text;
  };
  enum class Phase { kColumns, kTypes, kRows };

  // First pass.
  int ScanTable(std::string_view bytes);
  bool ScanColumnLine(std::u16string_view line);
  bool ScanTypeLine(std::u16string_view line);
  void ScanRowLine(std::u16string_view name);
  std::uint64_t FileNameKey(std::u16string_view name) const;
  // Second pass.
  int ParseDataBlocks(std::string_view bytes);
  bool ParseDataLine(const std::vector<std::u16string_view>& fields, int line, std::size_t& next_cell);
  bool StoreField(const ColumnEntry& column, std::u16string_view field, Cell& cell);
  void DropUnstoredColumns();

  void WriteError(const char16_t* format, std::initializer_list<MessageArg> args);
  // Formats are literals: their length is known where they are written,
  // and a faulty table asks for a message on nearly every line.
  template <std::size_t N>
  void AppendError(const char16_t (&format)[N], std::initializer_list<MessageArg> args) {
    AppendError(std::u16string_view(format, N - 1), args);
  }
  void AppendError(std::u16string_view format, std::initializer_list<MessageArg> args);
  static void FormatInto(std::u16string& out, const char16_t* format, std::initializer_list<MessageArg> args);
  void SetFileName(const char* name, unsigned code_page);

  const Cell* CellAt(std::uint64_t row, std::uint64_t column) const;
  const Cell* CursorCell() const;
  static const void* ValueAddress(const Cell& cell);
  static int CopyValue(const Cell& cell, void* buffer, std::size_t capacity, std::size_t* size);

  unsigned code_page_ = 0;
  bool loaded_ = false;
  std::uint32_t seed_ = 0;
  std::string error_multibyte_;
  std::u16string error_text_;
  std::u16string file_name_;
  std::size_t cell_count_ = 0;
  int line_count_ = 0;
  int row_count_ = 0;
  int fields_per_line_ = 0;
  int stored_columns_ = 0;
  int comment_columns_ = 0;
  bool load_failed_ = false;

  bool cursor_active_ = false;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  int cursor_direction_ = 0;

  std::vector<std::uint64_t> row_keys_;
  std::vector<std::uint64_t> column_keys_;
  // The maps' nodes come from one pool: a table has a node per row, and
  // allocating each on its own cost more than keying the row.
  std::pmr::unsynchronized_pool_resource name_nodes_;
  std::pmr::map<std::uint64_t, RowEntry> row_map_{&name_nodes_};
  std::pmr::map<std::uint64_t, ColumnEntry> column_map_{&name_nodes_};
  std::vector<Cell> cells_;
  TextArena texts_;
  // Scratch of the loading passes, reused from line to line and field to field.
  std::u16string line_;
  std::vector<std::u16string_view> fields_;
  std::u16string unescaped_;
  mutable std::string converted_;
};
