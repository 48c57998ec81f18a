// Any bytes as a tab-separated table (a version list): open it, then read
// every line's fields with each typed reader in turn.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "config/table_reader.h"
#include "fuzz_support.h"

namespace {

void ReadLine(TableReader& table, int kind) {
  int line = 0, column = 0;
  char text[64];
  std::int8_t i8;
  std::int16_t i16;
  std::int32_t i32;
  std::int64_t i64;
  double real;
  for (int c = 0; c <= table.column_count(); ++c) {
    switch ((kind + c) % 6) {
      case 0: table.ReadString(text, sizeof text, &line, &column); break;
      case 1: table.ReadInt8(&i8, &line, &column); break;
      case 2: table.ReadInt16(&i16, &line, &column); break;
      case 3: table.ReadInt32(&i32, &line, &column); break;
      case 4: table.ReadInt64(&i64, &line, &column); break;
      default: table.ReadReal(&real, &line, &column); break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::Scratch();  // quiet message boxes
  fuzz_support::MemoryStream stream(data, size);
  if (!stream.file) return 0;
  TableReader table;
  int error_line = 0, error_kind = 0;
  if (table.Open(stream.file, &error_line, &error_kind) <= 0) return 0;
  for (int kind = 0; table.NextLine() != 0; ++kind) ReadLine(table, kind);
  return 0;
}
