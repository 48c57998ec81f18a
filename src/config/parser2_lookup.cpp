// Lookups and walks of a loaded CommonParser2 table.
#include <cstdio>
#include <cstring>

#include "config/common_parser2.h"
#include "config/name_key.h"
#include "platform/message_box.h"

// The leading :: selects the free function; without it the call would look for this member. Keys
// made with another table's seed do not fit this table.
std::uint64_t CommonParser2::NameKey(const char* name) const { return ::NameKey(name, seed_); }

// Unlike the row lookup and ColumnExists, this reports a missing column in a message box, so it
// suits columns that must be there rather than a test for optional ones.
std::uint64_t CommonParser2::FindColumnKey(const char* name) const {
  if (!loaded_ || !name) return 0;
  std::uint64_t key = NameKey(name);
  if (column_map_.count(key)) return key;
  char text[1024];
  std::snprintf(text, sizeof text, "Cannot Find Column - Column Name [ %s ]", name);
  platform::ShowMessageBox(text, "CommonParser2", platform::kMbOk);
  return 0;
}

// 0 stands for "not found", and CellAt rejects it, so the result can be passed on to a cell lookup
// unchecked.
std::uint64_t CommonParser2::FindRowKey(const char* name) const {
  if (!loaded_ || !name) return 0;
  std::uint64_t key = NameKey(name);
  return row_map_.count(key) ? key : 0;
}

int CommonParser2::RowExists(const char* name) const { return FindRowKey(name) != 0 ? 1 : 0; }

int CommonParser2::ColumnExists(const char* name) const {
  if (!loaded_ || !name) return 0;
  return column_map_.count(NameKey(name)) ? 1 : 0;
}

int CommonParser2::GetRowInfo(const char* name, int* ordinal, int* columns) const {
  if (!loaded_ || !name) return 0;
  auto it = row_map_.find(NameKey(name));
  if (it == row_map_.end()) return 0;
  if (ordinal) *ordinal = it->second.ordinal;
  if (columns) *columns = static_cast<int>(column_map_.size());
  return 1;
}

int CommonParser2::GetColumnInfo(const char* name, int* type, int* ordinal, int* rows) const {
  if (!loaded_ || !name) return 0;
  auto it = column_map_.find(NameKey(name));
  if (it == column_map_.end()) return 0;
  if (type) *type = it->second.type;
  if (ordinal) *ordinal = it->second.ordinal;
  if (rows) *rows = row_count_;
  return 1;
}

// All lookups by key end here. Null covers an unloaded table, an unknown key and a cell without a
// stored type alike.
const CommonParser2::Cell* CommonParser2::CellAt(std::uint64_t row, std::uint64_t column) const {
  if (!loaded_ || row == 0 || column == 0) return nullptr;
  auto r = row_map_.find(row);
  auto c = column_map_.find(column);
  if (r == row_map_.end() || c == column_map_.end()) return nullptr;
  // Ordinals count from 1 and the array is row-major: with 3 stored columns, row 2 and column 3
  // give (2 - 1) * 3 + (3 - 1) = index 5.
  std::size_t index = static_cast<std::size_t>(r->second.ordinal - 1) * static_cast<std::size_t>(stored_columns_) +
                      static_cast<std::size_t>(c->second.ordinal - 1);
  if (index >= cells_.size()) return nullptr;
  const Cell& cell = cells_[index];
  return (cell.type >= kChr && cell.type <= kStr) ? &cell : nullptr;
}

const CommonParser2::Cell* CommonParser2::GetCell(std::uint64_t row, std::uint64_t column) const {
  return CellAt(row, column);
}

// A text cell yields the address of its characters, any other cell the address of the value inside
// the cell. Neither is a copy, so the pointer is good only as long as the table keeps its data.
const void* CommonParser2::ValueAddress(const Cell& cell) {
  if (cell.type == kStr) return cell.value.str;
  return &cell.value;
}

int CommonParser2::CopyValue(const Cell& cell, void* buffer, std::size_t capacity, std::size_t* size) {
  // Indexed by the type code, so the sizes must stay in the order of the type constants. Text is
  // measured separately.
  static const std::size_t kSizes[] = {0, 1, 4, 4, 8};
  std::size_t n = cell.type == kStr ? std::strlen(cell.value.str) : kSizes[cell.type];
  // Set before the buffer is looked at, so a null buffer can be used to ask for the size. For text
  // it leaves out the NUL: "abc" reports 3 but needs a capacity of 4. A buffer that is too small
  // is left untouched.
  if (size) *size = n;
  if (!buffer) return 1;
  std::size_t copy = cell.type == kStr ? n + 1 : n;
  if (copy > capacity) return 0;
  std::memcpy(buffer, ValueAddress(cell), copy);
  return 1;
}

int CommonParser2::GetValue(std::uint64_t row, std::uint64_t column, void* buffer, std::size_t capacity,
                            std::size_t* size) const {
  const Cell* cell = CellAt(row, column);
  return cell ? CopyValue(*cell, buffer, capacity, size) : 0;
}

int CommonParser2::GetValue(const char* row, const char* column, void* buffer, std::size_t capacity,
                            std::size_t* size) const {
  if (!row || !column) return 0;
  return GetValue(NameKey(row), NameKey(column), buffer, capacity, size);
}

const void* CommonParser2::GetValuePtr(std::uint64_t row, std::uint64_t column) const {
  const Cell* cell = CellAt(row, column);
  return cell ? ValueAddress(*cell) : nullptr;
}

const void* CommonParser2::GetValuePtr(const char* row, const char* column) const {
  if (!row || !column) return nullptr;
  return GetValuePtr(NameKey(row), NameKey(column));
}

// Direction 0 walks along a row and takes a row key; any other direction walks down a column and
// takes a column key. Key 0 starts at the first row or column. An active cursor is refused, so
// ClearCursor must come between two walks.
int CommonParser2::SetCursor(std::uint64_t key, int direction) {
  if (!loaded_ || cursor_active_) return 0;
  cursor_row_ = cursor_column_ = 0;
  cursor_direction_ = direction;
  if (direction == 0 && key != 0) {
    auto it = row_map_.find(key);
    if (it == row_map_.end()) return 0;
    cursor_row_ = it->second.ordinal - 1;
  } else if (direction != 0 && key != 0) {
    auto it = column_map_.find(key);
    if (it == column_map_.end()) return 0;
    cursor_column_ = it->second.ordinal - 1;
  }
  cursor_active_ = true;
  return 1;
}

void CommonParser2::ClearCursor() {
  cursor_active_ = false;
  cursor_row_ = cursor_column_ = cursor_direction_ = 0;
}

// Moves to the start of the next row, or of the next column when walking down columns. At the last
// one it returns 0 and the cursor stays where it is.
int CommonParser2::AdvanceCursor() {
  if (!loaded_ || !cursor_active_) return 0;
  if (cursor_direction_ == 0) {
    if (cursor_row_ + 1 >= row_count_) return 0;
    ++cursor_row_;
    cursor_column_ = 0;
  } else {
    if (cursor_column_ + 1 >= stored_columns_) return 0;
    ++cursor_column_;
    cursor_row_ = 0;
  }
  return 1;
}

// Moves one cell within the current row or column and does not wrap into the next; the caller uses
// AdvanceCursor for that.
int CommonParser2::StepCursor() {
  if (!loaded_ || !cursor_active_) return 0;
  if (cursor_direction_ == 0) {
    if (cursor_column_ + 1 >= stored_columns_) return 0;
    ++cursor_column_;
  } else {
    if (cursor_row_ + 1 >= row_count_) return 0;
    ++cursor_row_;
  }
  return 1;
}

const CommonParser2::Cell* CommonParser2::CursorCell() const {
  if (!loaded_ || !cursor_active_) return nullptr;
  std::size_t index = static_cast<std::size_t>(cursor_row_) * static_cast<std::size_t>(stored_columns_) +
                      static_cast<std::size_t>(cursor_column_);
  // The column is checked by itself because one past the end could still give a valid index, that
  // of a cell in the next row.
  if (cursor_column_ >= stored_columns_ || index >= cells_.size()) return nullptr;
  const Cell& cell = cells_[index];
  return (cell.type >= kChr && cell.type <= kStr) ? &cell : nullptr;
}

// With `step` set the result is that of the move: the last cell of a line is still copied, but 0
// comes back because there is no further cell. A failed copy does not move the cursor.
int CommonParser2::GetCursorValue(void* buffer, std::size_t capacity, std::size_t* size, int step) {
  const Cell* cell = CursorCell();
  if (!cell || !CopyValue(*cell, buffer, capacity, size)) return 0;
  return step ? StepCursor() : 1;
}

const void* CommonParser2::GetCursorValuePtr(int step) {
  const Cell* cell = GetCursorCell(step);
  return cell ? ValueAddress(*cell) : nullptr;
}

// The cell is fetched before the move, so the caller gets the one the cursor stood on. The move's
// result is dropped, and it is tried even when the cell is null; at the end of a line, repeated
// calls return the same cell.
const CommonParser2::Cell* CommonParser2::GetCursorCell(int step) {
  const Cell* cell = CursorCell();
  if (step) StepCursor();
  return cell;
}

// Names the row or column being walked, not the single cell. Column keys can be indexed by the
// cursor because columns without cells were dropped from the list after parsing.
std::uint64_t CommonParser2::GetCursorKey(int* direction) const {
  if (!loaded_ || !cursor_active_) return 0;
  if (direction) *direction = cursor_direction_;
  if (cursor_direction_ == 0) {
    return static_cast<std::size_t>(cursor_row_) < row_keys_.size() ? row_keys_[cursor_row_] : 0;
  }
  return static_cast<std::size_t>(cursor_column_) < column_keys_.size() ? column_keys_[cursor_column_] : 0;
}
