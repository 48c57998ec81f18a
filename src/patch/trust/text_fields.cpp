/*
 * Cuts text into lines and fields as views into the caller's buffer, without copying, and checks
 * base addresses.
 */
#include "patch/trust/text_fields.h"

namespace trust {

// Empty fields are kept: "a\t\tb" gives three and an empty line gives one, so callers can refuse
// stray tabs by the field count.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

// On false `rest` is unchanged, which lets callers tell a cut-off line from a clean end.
bool NextLine(std::string_view* rest, std::string_view* line) {
  size_t end = rest->find('\n');
  if (end == std::string_view::npos) return false;
  *line = rest->substr(0, end);
  rest->remove_prefix(end + 1);
  return true;
}

bool IsPlainBaseAddress(std::string_view base) {
  if (base.size() > 1000) return false;
  if (base.rfind("http://", 0) != 0 && base.rfind("https://", 0) != 0) return false;
  for (unsigned char c : base) {
    // This also shuts out TAB and LF, which would break the line format.
    if (c <= 0x20 || c >= 0x7F) return false;
  }
  return true;
}

}  // namespace trust
