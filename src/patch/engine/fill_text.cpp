/*
 * Builds the text in one pass over the pattern alone, so a "%s" inside an inserted value stays as
 * it is.
 */
#include "patch/engine/fill_text.h"

namespace engine {

std::string FillTwoStrings(const std::string& pattern, const std::string& a, const std::string& b) {
  const std::string* values[2] = {&a, &b};
  int used = 0;
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == 's' && used < 2) {
        out += *values[used++];
        ++i;
        continue;
      }
      if (pattern[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  // "Bad %s" with "a.zip" and "3" arrives with used at 1 and becomes "Bad a.zip 3".
  for (; used < 2; ++used) out += " " + *values[used];
  return out;
}

}  // namespace engine
