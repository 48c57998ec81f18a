// Line and field helpers shared by the signed texts of the trust room (the
// newest-version record, the roots, the stored state): one record a line,
// fields separated by TAB, lines ending with LF.
#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace trust {

std::vector<std::string_view> SplitTabs(std::string_view line);

// Takes the next LF-ended line off `rest`; false at the end or when the
// last line lacks its LF.
bool NextLine(std::string_view* rest, std::string_view* line);

template <typename T>
bool ParseNumber(std::string_view text, T* out) {
  if (text.empty() || text.size() > 20) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && end == text.data() + text.size();
}

// A base address as a record may name it: http(s), printable ASCII, no
// blanks, at most 1000 bytes (the version server's fields hold 128).
bool IsPlainBaseAddress(std::string_view base);

}  // namespace trust
