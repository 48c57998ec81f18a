/*
 * Reads a tab-separated table in two passes over a stream that the caller owns. Open checks the
 * field count of each data line against the header and keeps the stream only if the table passes
 * and has data; NextLine then copies one data line at a time into line_. The typed readers take
 * that line's fields from left to right through NextFieldFor and TakeField, sharing the column and
 * scan position. So the order is Open, NextLine, then one read per column; fields left unread are
 * dropped by the following NextLine.
 */
#include "config/table_reader.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform/message_box.h"

namespace {

// A space is no separator, so a field may contain spaces.
bool IsSeparator(char c) { return c == '\t' || c == '\r' || c == '\n'; }

// Cuts `text` at the first of `stops`, in place.
void CutAt(char* text, const char* stops) { text[std::strcspn(text, stops)] = '\0'; }

// Counts at most `limit` fields and sets `more` when another one begins after them: "a TAB b TAB
// c" with limit 2 gives 2 and true.
int CountFields(const char* text, int limit, bool* more) {
  int count = 0;
  *more = false;
  const char* p = text;
  while (*p) {
    while (*p && IsSeparator(*p)) ++p;
    if (!*p) break;
    if (count == limit) {
      *more = true;
      return count;
    }
    ++count;
    while (*p && !IsSeparator(*p)) ++p;
  }
  return count;
}

bool HasField(const char* text) {
  bool more = false;
  return CountFields(text, INT_MAX, &more) > 0;
}

// Reads one physical line (at most the buffer's size) into `buf`.
bool ReadPhysicalLine(std::FILE* stream, char* buf, int size) {
  return std::fgets(buf, size, stream) != nullptr;
}

// Applies the rules every line shares: ";", CR and LF at the start skip
// it (false); further on, each ends the content.
bool CutComment(char* buf) {
  if (buf[0] == ';' || buf[0] == '\r' || buf[0] == '\n') return false;
  CutAt(buf, ";\r\n");
  return true;
}

}  // namespace

void TableReader::Reset() {
  stream_ = nullptr;
  total_lines_ = data_lines_ = column_count_ = 0;
  current_line_ = current_column_ = scan_position_ = 0;
  std::memset(line_, 0, sizeof line_);
}

// Three results share the return value 0: a bad data line gives its number, with kind 0 for too
// many fields and 1 for too few; a missing header gives line -1; a header without data lines
// leaves both at 0.
int TableReader::Open(std::FILE* stream, int* error_line, int* error_kind) {
  *error_line = 0;
  *error_kind = 0;
  if (!stream || stream_) return -1;
  std::rewind(stream);
  total_lines_ = data_lines_ = column_count_ = 0;
  bool header_seen = false;
  char buf[kLineBufferSize];
  while (!std::feof(stream) && ReadPhysicalLine(stream, buf, sizeof buf)) {
    ++total_lines_;
    if (!CutComment(buf)) continue;
    if (!header_seen) {
      if (buf[0] != '#') continue;
      // A run of "#" opens the header and the next "#" ends it: "##A TAB B#note" yields two
      // columns.
      char* names = buf + std::strspn(buf, "#");
      CutAt(names, "#");
      bool more = false;
      column_count_ = CountFields(names, INT_MAX, &more);
      header_seen = true;
      continue;
    }
    if (!HasField(buf)) continue;
    ++data_lines_;
    bool more = false;
    int count = CountFields(buf, column_count_, &more);
    if (more || count < column_count_) {
      // Saved first because Reset clears total_lines_.
      int line = total_lines_;
      Reset();
      *error_line = line;
      *error_kind = more ? 0 : 1;
      return 0;
    }
  }
  if (!header_seen) {
    Reset();
    *error_line = -1;
    return 0;
  }
  if (data_lines_ > 0) {
    stream_ = stream;
    // The first pass ran to the end; rewind also clears the end-of-file flag that NextLine tests.
    std::rewind(stream);
    current_line_ = current_column_ = 0;
  }
  return data_lines_;
}

int TableReader::NextLine() {
  if (!stream_) return 0;
  // Cleared first so that, once the table has ended, the readers find no field instead of the
  // previous line's.
  std::memset(line_, 0, sizeof line_);
  char buf[kLineBufferSize];
  while (!std::feof(stream_) && ReadPhysicalLine(stream_, buf, sizeof buf)) {
    ++current_line_;
    if (buf[0] == ';' || buf[0] == '\r' || buf[0] == '\n' || buf[0] == '#') continue;
    CutAt(buf, ";\r\n#");
    std::memcpy(line_, buf, std::strlen(buf) + 1);
    if (HasField(line_)) {
      current_column_ = 0;
      scan_position_ = 0;
      return current_line_;
    }
    std::memset(line_, 0, sizeof line_);
  }
  return 0;
}

char* TableReader::TakeField() {
  // Column 0 means nothing was taken from this line yet. With "7 TAB abc" the first call returns
  // "7" and leaves the scan position at 2, the second returns "abc", the third null.
  int pos = current_column_ == 0 ? 0 : scan_position_;
  while (pos < kLineBufferSize && line_[pos] && IsSeparator(line_[pos])) ++pos;
  if (pos >= kLineBufferSize || !line_[pos]) return nullptr;
  int start = pos;
  while (pos < kLineBufferSize && line_[pos] && !IsSeparator(line_[pos])) ++pos;
  // The separator after the field becomes its terminator; the next search
  // starts behind it.
  if (pos < kLineBufferSize && line_[pos]) {
    line_[pos] = '\0';
    ++pos;
  }
  scan_position_ = pos;
  return line_ + start;
}

const char* TableReader::NextFieldFor(int* line, int* column) {
  *line = 0;
  *column = 0;
  if (!stream_ || !line_[0]) return nullptr;
  char* field = TakeField();
  if (!field) return nullptr;
  // Counted only once a field was found, so columns run from 1.
  ++current_column_;
  *line = current_line_;
  *column = current_column_;
  return field;
}

int TableReader::ReadString(char* dest, int size, int* line, int* column) {
  *line = 0;
  *column = 0;
  if (!dest || size <= 0) return 0;
  const char* field = NextFieldFor(line, column);
  if (!field) return 0;
  std::memset(dest, 0, static_cast<size_t>(size));
  std::strncpy(dest, field, static_cast<size_t>(size));
  return 1;
}

namespace {

std::int32_t ToInt32(const char* text) {
  long long v = std::strtoll(text, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

}  // namespace

// The value is first limited to 32 bits, then only its low 8 bits are kept: "200" gives -56 and
// "300" gives 44.
int TableReader::ReadInt8(std::int8_t* value, int* line, int* column) {
  const char* field = NextFieldFor(line, column);
  if (!field) return 0;
  *value = static_cast<std::int8_t>(static_cast<std::uint32_t>(ToInt32(field)) & 0xFF);
  return 1;
}

int TableReader::ReadInt16(std::int16_t* value, int* line, int* column) {
  const char* field = NextFieldFor(line, column);
  if (!field) return 0;
  *value = static_cast<std::int16_t>(static_cast<std::uint32_t>(ToInt32(field)) & 0xFFFF);
  return 1;
}

int TableReader::ReadInt32(std::int32_t* value, int* line, int* column) {
  const char* field = NextFieldFor(line, column);
  if (!field) return 0;
  *value = ToInt32(field);
  return 1;
}

int TableReader::ReadInt64(std::int64_t* value, int* line, int* column) {
  const char* field = NextFieldFor(line, column);
  if (!field) return 0;
  // strtoll saturates at the 64-bit limits on overflow.
  *value = std::strtoll(field, nullptr, 10);
  return 1;
}

int TableReader::ReadReal(double* value, int* line, int* column) {
  const char* field = NextFieldFor(line, column);
  if (!field) return 0;
  *value = std::atof(field);
  return 1;
}

void ReportTableError(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);  // cuts at 1023 characters
  va_end(args);
  platform::ShowMessageBox(text, "OCP ERROR", platform::kMbOk | platform::kMbIconError);
}
