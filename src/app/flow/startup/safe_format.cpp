#include "app/flow/startup/safe_format.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace flow {
namespace {

// Skips one conversion after its '%'; returns the conversion letter or 0.
char ReadConversion(const std::string& format, std::size_t& i) {
  while (i < format.size() && std::strchr("-+ #0", format[i])) ++i;
  while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
  if (i < format.size() && format[i] == '.') {
    ++i;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
  }
  if (i < format.size() && format[i] == 'l') ++i;
  return i < format.size() ? format[i++] : 0;
}

bool HoldsOneDouble(const std::string& format) {
  int doubles = 0;
  for (std::size_t i = 0; i < format.size();) {
    if (format[i++] != '%') continue;
    if (i < format.size() && format[i] == '%') {
      ++i;
      continue;
    }
    char conversion = ReadConversion(format, i);
    if (conversion == 0 || !std::strchr("feEgGaA", conversion)) return false;
    ++doubles;
  }
  return doubles == 1;
}

}  // namespace

std::string FormatOneDouble(const std::string& format, double value) {
  if (!HoldsOneDouble(format)) return format;
  int needed = std::snprintf(nullptr, 0, format.c_str(), value);
  if (needed < 0) return format;
  std::vector<char> out(static_cast<std::size_t>(needed) + 1);
  std::snprintf(out.data(), out.size(), format.c_str(), value);
  return std::string(out.data(), static_cast<std::size_t>(needed));
}

}  // namespace flow
