#include "patch/archive/zip_errors.h"

#include <cstdio>
#include <cstring>

namespace {

const char* ZipErrorText(int code) {
  switch (code) {
    case -105: return "CRC ERROR";
    case -104: return "INTERNAL ERROR";
    case -103: return "BAD ZIP FILE";
    case -102: return "PARAMETER ERROR";
    case -100: return "END OF LIST OF FILE";
    case -6: return "VERSION ERROR";
    case -5: return "BUFFER ERROR";
    case -4: return "MEMORY ERROR";
    case -3: return "DATA ERROR";
    case -2: return "STREAM ERROR";
    default: return code > 0 ? std::strerror(code) : "Unknown Error";
  }
}

}  // namespace

std::string DescribeZipError(int code) {
  char text[512];
  std::snprintf(text, sizeof text, "%s(%d)", ZipErrorText(code), code);
  return text;
}
