// Reader of the launcher's small tab-separated tables (the version lists).
//
// Format: a header line starting with "#" names the columns; every data line
// after it carries exactly that many fields. Fields are separated by TAB, CR
// or LF, a run of separators counts as one (so no field can be empty), ";"
// ends a line's content and a line starting with ";", CR or LF is skipped.
// Open scans the whole stream once to check the field counts, then hands out
// the data lines one by one; the stream stays the caller's.
#pragma once

#include <cstdint>
#include <cstdio>

class TableReader {
 public:
  static constexpr int kLineBufferSize = 4096;

  TableReader() { Reset(); }
  ~TableReader() { Reset(); }
  TableReader(const TableReader&) = delete;
  TableReader& operator=(const TableReader&) = delete;

  // Detaches the stream (without closing it) and clears every field.
  void Reset();

  // -1: null stream or already attached; 0: failure (see error_line/error_kind);
  // n > 0: data lines counted, stream attached and rewound.
  int Open(std::FILE* stream, int* error_line, int* error_kind);
  // Physical line number of the next data line, 0 when there is none.
  int NextLine();

  int ReadString(char* dest, int size, int* line, int* column);
  int ReadInt8(std::int8_t* value, int* line, int* column);
  int ReadInt16(std::int16_t* value, int* line, int* column);
  int ReadInt32(std::int32_t* value, int* line, int* column);
  int ReadInt64(std::int64_t* value, int* line, int* column);
  int ReadReal(double* value, int* line, int* column);

  int total_lines() const { return total_lines_; }
  int data_lines() const { return data_lines_; }
  int column_count() const { return column_count_; }
  int current_line() const { return current_line_; }
  int current_column() const { return current_column_; }

 private:
  // Cuts the next field out of the line buffer; nullptr when none is left.
  char* TakeField();
  // Common prologue of the typed readers.
  const char* NextFieldFor(int* line, int* column);

  std::FILE* stream_;
  int total_lines_;
  int data_lines_;
  int column_count_;
  int current_line_;
  int current_column_;
  int scan_position_;
  char line_[kLineBufferSize];
};

// Shows a formatted table error (at most 1023 characters, longer texts are
// cut) in a modal box without owner, caption "OCP ERROR".
void ReportTableError(const char* format, ...);
