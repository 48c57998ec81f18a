// The second pass of CommonParser2: every field of every data line becomes
// a typed cell of the row-major cell array.
#include <cstdio>
#include <cstring>
#include <new>

#include "config/common_parser2.h"
#include "config/wide_text.h"
#include "platform/codepage.h"

namespace {

// Launcher tables hold a few hundred cells; a file that asks for more than
// this is refused instead of exhausting memory.
constexpr std::size_t kMaxCells = std::size_t{4} << 20;

}  // namespace

// Relies on the counts, column map and column keys being filled already. Errors in single lines
// are collected and parsing goes on, so one run can report several of them; the result is 0 if
// there was any.
int CommonParser2::ParseDataBlocks(std::string_view bytes) {
  std::size_t pos = 2;  // after the byte order mark
  error_text_.clear();
  if (cell_count_ > kMaxCells) {
    WriteError(u"OCP2 Error [ %s:Initialize ] - Cannot allocate heap memory to data buffer!", {file_name_});
    return 0;
  }
  cells_.assign(cell_count_, Cell{});
  bool failed = false;
  bool seen_columns = false;
  bool seen_types = false;
  int line_number = 0;
  int rows = 0;
  std::size_t next_cell = 0;
  // The line and field buffers are members, so their storage is reused from line to line.
  std::u16string& buffer = line_;
  std::vector<std::u16string_view>& fields = fields_;
  while (wide_text::ReadLine(bytes, pos, buffer)) {
    ++line_number;
    std::u16string_view line = buffer;
    // Only lines after the command lines are rows, as in the first pass, so
    // that the row map and the cell array always describe the same lines.
    if (!line.empty() && line.front() == u'#') seen_columns = true;
    if (!line.empty() && line.front() == u'$' && seen_columns) seen_types = true;
    if (wide_text::StartsWithAny(line, u";\r\n#$")) continue;
    if (!seen_types) continue;
    wide_text::SplitFields(wide_text::CutAtAny(line, u";\r\n#$"), fields);
    if (fields.empty()) continue;
    // The cell array was sized from row_count_, so a surplus row ends the loop. With 3 rows
    // expected, the fourth leaves `rows` at 4, and the mismatch message below reports Cur:4 even
    // if more rows follow.
    if (++rows > row_count_) {
      failed = true;
      break;
    }
    if (!ParseDataLine(fields, line_number, next_cell)) failed = true;
  }
  if (rows != row_count_) {
    AppendError(u"OCP2 Error [ %s:ParseDataBlocks ] - Row Count of Data Lines is mismatched! (Std:%d, Cur:%d)\n",
                {file_name_, row_count_, rows});
    failed = true;
  }
  // Has to wait until all lines are parsed, because ParseDataLine finds a field's column by its
  // position in the full key list, including columns that store nothing.
  DropUnstoredColumns();
  return failed ? 0 : 1;
}

// Stores one row's fields from `next_cell` on, which runs on across rows. Surplus fields are
// reported one by one, and missing ones once at the end.
bool CommonParser2::ParseDataLine(const std::vector<std::u16string_view>& fields, int line,
                                  std::size_t& next_cell) {
  bool ok = true;
  // Field 0 has no entry in column_keys_, so the loop begins at 1. Messages count fields from 1:
  // the third field has i = 2, number 3 and its column at column_keys_[1].
  for (std::size_t i = 1; i < fields.size(); ++i) {
    int number = static_cast<int>(i) + 1;
    if (number > fields_per_line_) {
      AppendError(u"OCP2 Error [ %s:ParseDataBlocks ][ Line:%d ] - Column Count of Data Line is Large! (Std:%d, "
                  "Cur:%d)\n",
                  {file_name_, line, fields_per_line_, number});
      ok = false;
      continue;
    }
    const ColumnEntry& column = column_map_[column_keys_[static_cast<std::size_t>(number - 2)]];
    // Columns without a stored type use up no cell, which keeps the row-major array packed.
    if (column.type < kChr || column.type > kStr) continue;
    if (next_cell >= cells_.size()) return false;
    if (!StoreField(column, fields[i], cells_[next_cell++])) {
      AppendError(u"OCP2 Error [ %s:ParseDataBlocks ][ Line:%d ] - Text cannot be converted to the code page!\n",
                  {file_name_, line});
      ok = false;
    }
  }
  // A short line can advance next_cell by less than a full row and so shift the cells of later
  // rows; the failure must therefore reach the caller.
  int last = static_cast<int>(fields.size());
  if (last < fields_per_line_) {
    AppendError(u"OCP2 Error [ %s:ParseDataBlocks ][ Line:%d ] - Column Count of Data Line is Wanting! (Std:%d, "
                "Cur:%d)\n",
                {file_name_, line, fields_per_line_, last});
    ok = false;
  }
  return ok;
}

// Numbers are converted straight into the cell. Text is unescaped, converted to the table's code
// page and stored in texts_, with the cell pointing at the stored text. If that fails, the cell is
// set back to untyped, so a lookup never reads an unset pointer.
bool CommonParser2::StoreField(const ColumnEntry& column, std::u16string_view field, Cell& cell) {
  cell.type = column.type;
  switch (column.type) {
    // Keeps the low byte of the first UTF-16 unit, so U+0141 is stored as 0x41. The field must not
    // be empty.
    case kChr: cell.value.chr = static_cast<std::uint8_t>(field.front() & 0xFF); return true;
    case kInt: cell.value.i32 = wide_text::ToInt32(field); return true;
    case kHex: cell.value.u32 = wide_text::ToHex32(field); return true;
    case kI64: cell.value.i64 = wide_text::ToInt64(field); return true;
    default: break;
  }
  wide_text::Unescape(field, unescaped_);
  if (!platform::WideToMultiByte(code_page_, unescaped_.data(), unescaped_.size(), converted_)) {
    cell.type = kUntyped;
    return false;
  }
  cell.value.str = texts_.Store(converted_);
  if (!cell.value.str) {
    cell.type = kUntyped;
    return false;
  }
  return true;
}

// Removes columns without cells from both the map and the key list. The remaining keys keep their
// order, so that a key's index matches its column in the cell array.
void CommonParser2::DropUnstoredColumns() {
  std::vector<std::uint64_t> kept;
  for (std::uint64_t key : column_keys_) {
    auto it = column_map_.find(key);
    if (it == column_map_.end()) continue;
    if (it->second.type == kUntyped || it->second.type == kCmt) {
      column_map_.erase(it);
    } else {
      kept.push_back(key);
    }
  }
  column_keys_.swap(kept);
}
