/*
 * Lower-cases in place by comparing byte values, independent of the locale.
 */
#include "platform/codepage.h"

namespace platform {

void LowerAsciiBytes(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

}  // namespace platform
