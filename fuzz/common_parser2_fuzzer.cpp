// Any bytes as a Unicode table: loading must end in a table or an error
// text, and every lookup and walk must stay inside the table.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/common_parser2.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::Scratch();
  if (size == 0) return 0;
  CommonParser2 parser;
  unsigned code_page = (size > 2 && (data[size - 1] & 1)) ? 949 : 0;
  // The bytes as a container member hands them over: a stream would only
  // be read whole into the same bytes first.
  int loaded = parser.Initialize(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.dat", code_page);
  if (!loaded) {
    (void)parser.GetErrorText();
    return 0;
  }
  for (int direction = 0; direction < 2; ++direction) {
    if (!parser.SetCursor(0, direction)) continue;
    do {
      std::uint64_t key = parser.GetCursorKey(nullptr);
      (void)key;
      char buffer[64];
      std::size_t n = 0;
      while (parser.GetCursorValue(buffer, sizeof buffer, &n, 1)) {
      }
    } while (parser.AdvanceCursor());
    parser.ClearCursor();
  }
  (void)parser.FindColumnKey("Text");
  (void)parser.GetValuePtr("00000001", "Text");
  parser.Reset();
  return 0;
}
