#include "config/wide_text.h"

#include <algorithm>
#include <limits>

namespace wide_text {

namespace {

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

bool IsSeparator(char16_t c) { return c == u'\t' || c == u'\r' || c == u'\n'; }

// Gives -1 for a unit that is no digit in `base`, which ends the number.
int DigitValue(char16_t c, int base) {
  int v = -1;
  if (c >= u'0' && c <= u'9') v = c - u'0';
  else if (c >= u'a' && c <= u'z') v = c - u'a' + 10;
  else if (c >= u'A' && c <= u'Z') v = c - u'A' + 10;
  return v < base ? v : -1;
}

// Parses an optionally signed number in `base`; the magnitude saturates at
// `limit`. Returns the magnitude and sets `negative`.
std::uint64_t ParseMagnitude(std::u16string_view s, int base, std::uint64_t limit, bool& negative,
                             bool* overflow = nullptr) {
  std::size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  // The prefix is skipped only when a hex digit follows; otherwise, as in "0xg", the 0 is the
  // number and parsing stops at the x.
  if (base == 16 && i + 2 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X') &&
      DigitValue(s[i + 2], 16) >= 0) {
    i += 2;
  }
  std::uint64_t v = 0;
  for (; i < s.size(); ++i) {
    int d = DigitValue(s[i], base);
    if (d < 0) break;
    // Tested before multiplying, so v never passes `limit`. With limit 2147483648 and v 214748364,
    // digit 8 just fits while 9 saturates; later digits then keep v at the limit.
    if (v > (limit - static_cast<unsigned>(d)) / static_cast<unsigned>(base)) {
      v = limit;
      if (overflow) *overflow = true;
    } else {
      v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
  }
  return v;
}

}  // namespace

bool ReadLine(std::string_view bytes, std::size_t& pos, std::u16string& line) {
  // The line's end is found first and its units stored in one go: a unit
  // at a time, the string's growth cost more than the table's reading.
  std::size_t units = 0;
  const std::size_t available = (bytes.size() - std::min(pos, bytes.size())) / 2;
  const std::size_t most = std::min(available, kLineUnits - 1);
  const char* at = bytes.data() + pos;
  while (units < most) {
    // The low byte comes first, so LF is 0A 00; a unit such as U+010A also has a 0A byte but does
    // not end the line.
    const bool end = at[2 * units] == '\n' && at[2 * units + 1] == 0;
    ++units;
    if (end) break;
  }
  // The LF stays in `line`; SplitFields treats it as a separator.
  line.resize(units);
  for (std::size_t i = 0; i < units; ++i) {
    // The casts to unsigned char keep bytes from 80 up from being sign-extended into the other
    // half.
    line[i] = static_cast<char16_t>(static_cast<unsigned char>(at[2 * i]) |
                                    static_cast<unsigned char>(at[2 * i + 1]) << 8);
  }
  pos += 2 * units;
  return units != 0;
}

bool StartsWithAny(std::u16string_view line, std::u16string_view starters) {
  return line.empty() || starters.find(line.front()) != std::u16string_view::npos;
}

std::u16string_view CutAtAny(std::u16string_view line, std::u16string_view cutters) {
  // The tables' cutters are punctuation and line ends, all below 64: one
  // mask test per unit finds them, a table's reading a quarter faster than
  // with a search of the cutters at every unit. Any other cutter is looked up.
  std::uint64_t mask = 0;
  bool beyond = false;
  for (char16_t c : cutters) {
    if (c < 64) mask |= std::uint64_t{1} << c;
    else beyond = true;
  }
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char16_t c = line[at];
    if (c < 64 ? (mask >> c & 1) != 0 : beyond && cutters.find(c) != cutters.npos) return line.substr(0, at);
  }
  return line;
}

void SplitFields(std::u16string_view line, std::vector<std::u16string_view>& fields) {
  fields.clear();
  const std::size_t size = line.size();
  std::size_t i = 0;
  while (true) {
    while (i < size && IsSeparator(line[i])) ++i;
    if (i == size) return;
    std::size_t end = i;
    while (end < size && !IsSeparator(line[end])) ++end;
    fields.push_back(line.substr(i, end - i));
    i = end;
  }
}

std::int32_t ToInt32(std::u16string_view field) {
  bool negative = false;
  constexpr std::uint64_t kMax = std::numeric_limits<std::int32_t>::max();
  // The limit is one above the largest int32 so that -2147483648 keeps its exact value; a positive
  // number is lowered to 2147483647 below.
  std::uint64_t m = ParseMagnitude(field, 10, kMax + 1, negative);
  if (negative) return static_cast<std::int32_t>(-static_cast<std::int64_t>(m));
  return static_cast<std::int32_t>(m > kMax ? kMax : m);
}

std::uint32_t ToHex32(std::u16string_view field) {
  bool negative = false;
  bool overflow = false;
  std::uint64_t m = ParseMagnitude(field, 16, 0xFFFFFFFFu, negative, &overflow);
  // The flag is needed because FFFFFFFF is also a valid value: "-FFFFFFFF" wraps to 1, while a
  // number too large gives FFFFFFFF whatever its sign.
  if (overflow) return 0xFFFFFFFFu;
  std::uint32_t v = static_cast<std::uint32_t>(m);
  return negative ? static_cast<std::uint32_t>(0u - v) : v;
}

std::int64_t ToInt64(std::u16string_view field) {
  bool negative = false;
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t m = ParseMagnitude(field, 10, kMax + 1, negative);
  // A magnitude of 2^63 has no positive int64 to negate, so the minimum is returned directly.
  if (negative) return m > kMax ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(m);
  return static_cast<std::int64_t>(m > kMax ? kMax : m);
}

void Unescape(std::u16string_view field, std::u16string& out) {
  // `field` must not view `out`, whose old content is lost here.
  out.clear();
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != u'\\') {
      out.push_back(field[i]);
      continue;
    }
    if (++i == field.size()) break;  // a lone backslash at the end is dropped
    switch (field[i]) {
      case u'0': return;
      case u'\\': out.push_back(u'\\'); break;
      case u'n': out.append(u"\n\r"); break;
      case u't': out.push_back(u'\t'); break;
      default: break;  // unknown escapes vanish with their backslash
    }
  }
}

}  // namespace wide_text
