/*
 * Converts a speed limit between its typed form and bytes per second, with K and M as powers of
 * 1024. Zero means no limit, and is written as the empty text that ParseRate reads back as zero.
 */
#include "patch/delivery/rate_text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace delivery {

// On false the output is left untouched.
bool ParseRate(const std::string& text, std::uint64_t* bytes_per_second) {
  std::string t;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) t += c;
  if (t.empty() || t == "0" || t == "none" || t == "NONE" || t == "None") {
    *bytes_per_second = 0;
    return true;
  }
  double unit = 1;
  char last = static_cast<char>(std::toupper(static_cast<unsigned char>(t.back())));
  if (last == 'K' || last == 'M') {
    unit = last == 'K' ? 1024.0 : 1024.0 * 1024.0;
    t.pop_back();
  }
  // Digits and one point only: no sign, exponent or hexadecimal.
  if (t.empty() || t.find_first_not_of("0123456789.") != std::string::npos || t.find('.') != t.rfind('.'))
    return false;
  char* end = nullptr;
  double value = std::strtod(t.c_str(), &end);
  // A lone "." passes the character check, but strtod converts nothing and stops at it, so it is
  // refused here.
  if (!end || *end != '\0' || !std::isfinite(value)) return false;
  double bytes = value * unit;
  // The upper bound also keeps the cast to an integer in range.
  if (bytes < static_cast<double>(kLowestRate) || bytes > 1e15) return false;
  *bytes_per_second = static_cast<std::uint64_t>(bytes);
  return true;
}

// The largest unit that divides evenly is used, so nothing is rounded: 1572864 gives "1536K", not
// "1.5M".
std::string FormatRate(std::uint64_t bytes_per_second) {
  if (bytes_per_second == 0) return "";
  const std::uint64_t mega = 1024 * 1024;
  if (bytes_per_second % mega == 0) return std::to_string(bytes_per_second / mega) + "M";
  if (bytes_per_second % 1024 == 0) return std::to_string(bytes_per_second / 1024) + "K";
  return std::to_string(bytes_per_second);
}

}  // namespace delivery
