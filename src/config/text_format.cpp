/*
 * Expands a format string one conversion at a time instead of handing the whole string to printf.
 * FormatChecked walks the text, ParseConversion splits off one conversion, and FormatOne rebuilds
 * it with a length modifier that suits the stored argument and lets snprintf print it. If either
 * refuses, the percent sign is copied as plain text and the argument stays for the next
 * conversion.
 */
#include "config/text_format.h"

#include <cstdio>
#include <cstring>

namespace {

struct Conversion {
  std::string flags;  // flags, width and precision as written
  char type = 0;
  std::size_t length = 0;  // bytes of the whole conversion in the format
};

// Parses the conversion at `p` (which points at '%'); false for anything
// that is not a plain conversion with literal width and precision.
bool ParseConversion(const char* p, Conversion& c) {
  const char* q = p + 1;
  while (*q && std::strchr("-+ #0", *q)) ++q;
  auto read_number = [&q]() {
    int v = 0;
    for (; *q >= '0' && *q <= '9'; ++q) {
      // Stops growing at five digits, so a long run of digits cannot overflow the int and still
      // exceeds the 512 limit.
      if (v < 10000) v = v * 10 + (*q - '0');
    }
    return v;
  };
  int width = read_number();
  int precision = 0;
  if (*q == '.') {
    ++q;
    precision = read_number();
  }
  if (width > 512 || precision > 512) return false;
  c.flags.assign(p + 1, q);
  // Length modifiers are the caller's business; the argument says the width.
  while (*q && std::strchr("hlLqjzt", *q)) ++q;
  if (q[0] == 'I' && q[1] == '6' && q[2] == '4') q += 3;
  if (!*q || !std::strchr("diouxXcsfFeEgGaA", *q)) return false;
  c.type = *q;
  c.length = static_cast<std::size_t>(q + 1 - p);
  return true;
}

bool FormatOne(const Conversion& c, const TextArg& arg, std::string& out) {
  char spec[32];
  char buffer[1100];
  int n = -1;
  if (std::strchr("diouxXc", c.type)) {
    if (arg.kind != TextArg::kInteger) return false;
    // TextArg holds integers as long long, so "ll" replaces whatever modifier the format had:
    // "%5hd" becomes "%5lld". A character is passed as int and takes none.
    std::snprintf(spec, sizeof spec, "%%%s%s%c", c.flags.c_str(), c.type == 'c' ? "" : "ll", c.type);
    n = c.type == 'c' ? std::snprintf(buffer, sizeof buffer, spec, static_cast<int>(arg.integer))
                      : std::snprintf(buffer, sizeof buffer, spec, arg.integer);
  } else if (c.type == 's') {
    if (arg.kind != TextArg::kText) return false;
    std::snprintf(spec, sizeof spec, "%%%ss", c.flags.c_str());
    n = std::snprintf(buffer, sizeof buffer, spec, arg.text ? arg.text : "(null)");
  } else {
    if (arg.kind == TextArg::kText) return false;
    double v = arg.kind == TextArg::kReal ? arg.real : static_cast<double>(arg.integer);
    std::snprintf(spec, sizeof spec, "%%%s%c", c.flags.c_str(), c.type);
    n = std::snprintf(buffer, sizeof buffer, spec, v);
  }
  if (n < 0) return false;
  // snprintf returns the length before cutting, so it is capped at the bytes the buffer really
  // holds.
  out.append(buffer, static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer - 1);
  return true;
}

}  // namespace

std::string FormatChecked(const char* format, std::initializer_list<TextArg> args, std::size_t limit) {
  std::string out;
  if (!format) return out;
  auto next = args.begin();
  for (const char* p = format; *p && out.size() < limit;) {
    if (*p != '%') {
      out.push_back(*p++);
      continue;
    }
    if (p[1] == '%') {
      out.push_back('%');
      p += 2;
      continue;
    }
    Conversion c;
    // With the single argument 7, "%s %d" gives "%s 7": the text conversion does not fit and
    // leaves the 7 for the next one.
    if (ParseConversion(p, c) && next != args.end() && FormatOne(c, *next, out)) {
      ++next;
      p += c.length;
    } else {
      out.push_back(*p++);  // shown as written
    }
  }
  if (out.size() > limit) out.resize(limit);
  return out;
}
