// printf-style formatting of texts that come from the data files. The
// format is data, so every conversion is checked against the argument that
// the code really passes: a conversion without a fitting argument is copied
// as it stands instead of reading an argument that is not there.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

struct TextArg {
  enum Kind { kInteger, kText, kReal };
  TextArg(int v) : kind(kInteger), integer(v) {}
  TextArg(long v) : kind(kInteger), integer(v) {}
  TextArg(long long v) : kind(kInteger), integer(v) {}
  TextArg(unsigned v) : kind(kInteger), integer(v) {}
  TextArg(unsigned long v) : kind(kInteger), integer(static_cast<long long>(v)) {}
  TextArg(unsigned long long v) : kind(kInteger), integer(static_cast<long long>(v)) {}
  TextArg(double v) : kind(kReal), real(v) {}
  TextArg(const char* v) : kind(kText), text(v) {}
  TextArg(const std::string& v) : kind(kText), text(v.c_str()) {}

  Kind kind;
  long long integer = 0;
  double real = 0;
  const char* text = nullptr;
};

// Formats `format` with `args` by the printf rules (flags, width and
// precision up to 512, the conversions d i u o x X c s f F e E g G a A and
// %%); the result is cut at `limit` bytes.
std::string FormatChecked(const char* format, std::initializer_list<TextArg> args, std::size_t limit = 1023);
