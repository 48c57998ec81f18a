/*
 * Converts UTF-8 to UTF-16LE in one pass: DecodeOne yields a code point and moves the index on,
 * and PutUnit writes each resulting unit, low byte first. The first malformed sequence stops the
 * work and empties the output.
 */
#include "config/utf8_table.h"

#include <cstdint>

namespace {

// Decodes one UTF-8 sequence at `i`; false for a malformed one.
bool DecodeOne(const std::string& s, std::size_t& i, std::uint32_t& cp) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  int extra = 0;
  if (b < 0x80) {
    cp = b;
  } else if ((b & 0xE0) == 0xC0) {
    cp = b & 0x1F, extra = 1;
  } else if ((b & 0xF0) == 0xE0) {
    cp = b & 0x0F, extra = 2;
  } else if ((b & 0xF8) == 0xF0) {
    cp = b & 0x07, extra = 3;
  } else {
    return false;
  }
  if (i + static_cast<std::size_t>(extra) >= s.size()) {
    if (extra > 0) return false;
  }
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  static const std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // Refuses values written in more bytes than needed, surrogates and values beyond U+10FFFF; C0 80
  // decodes to 0, below the 0x80 that two bytes require.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
  i += static_cast<std::size_t>(extra) + 1;
  return true;
}

void PutUnit(std::string& out, std::uint32_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

}  // namespace

bool Utf8TableToUtf16(const std::string& utf8, std::string& out, std::string& error) {
  // `utf8` and `out` must be different strings, as this overwrites `out` before the input is read.
  out.assign("\xFF\xFE", 2);
  std::size_t i = utf8.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  int line = 1;
  while (i < utf8.size()) {
    std::uint32_t cp = 0;
    if (!DecodeOne(utf8, i, cp)) {
      error = "line " + std::to_string(line) + ": not UTF-8 text";
      out.clear();
      return false;
    }
    if (cp == '\n') ++line;
    if (cp >= 0x10000) {
      // U+1F600 becomes F600 here, which splits into D83D and DE00.
      cp -= 0x10000;
      PutUnit(out, 0xD800 + (cp >> 10));
      PutUnit(out, 0xDC00 + (cp & 0x3FF));
    } else {
      PutUnit(out, cp);
    }
  }
  return true;
}
