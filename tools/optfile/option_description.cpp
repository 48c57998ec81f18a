/*
 * Turns lines of text into an option record. Each line is trimmed, split at its first "=" and
 * handed to Apply, which assigns the field and raises any flag that belongs to it. The first line
 * that cannot be used ends the parse, with the earlier lines already in the record.
 */
#include "option_description.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Accepts -2147483648 to 4294967295, so that signed and unsigned fields share one parser: "-1"
// becomes 0xFFFFFFFF, and the cast in Apply turns it back into -1. Text left after the number, an
// empty value and overflow are refused.
bool ParseNumber(const std::string& text, std::uint32_t& value) {
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 0);
  if (errno || end == text.c_str() || *end || v < -2147483648LL || v > 0xFFFFFFFFLL) return false;
  value = static_cast<std::uint32_t>(v);
  return true;
}

bool Apply(const std::string& name, const std::string& value, option_file::Record& r) {
  if (name == "server") return r.has_server = true, r.server = value, true;
  if (name == "file_server") return r.has_file_server = true, r.file_server = value, true;
  if (name.size() == 5 && name.compare(0, 4, "text") == 0 && name[4] >= '1' && name[4] <= '4') {
    r.has_texts = true;
    // "text3" goes to texts[2].
    r.texts[name[4] - '1'] = value;
    return true;
  }
  std::uint32_t n = 0;
  if (!ParseNumber(value, n)) return false;
  if (name == "group" || name == "nation" || name == "type") {
    r.has_service = true;
    (name == "group" ? r.group : name == "nation" ? r.nation : r.type) = static_cast<std::int32_t>(n);
    return true;
  }
  if (name == "client_version") return r.client_version = n, true;
  if (name == "lc_setting") return r.lc_setting = n, true;
  if (name == "cl_bits") return r.cl_bits = n, true;
  if (name == "sv_bits") return r.sv_bits = n, true;
  return false;
}

}  // namespace

bool ParseOptionDescription(const std::string& text, option_file::Record& record, std::string& error) {
  record = option_file::Record{};
  std::istringstream in(text);
  std::string line;
  // Ignored lines are counted too, so the number in the error matches the file.
  for (int number = 1; std::getline(in, line); ++number) {
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    std::size_t eq = line.find('=');
    std::string name = eq == std::string::npos ? line : Trim(line.substr(0, eq));
    std::string value = eq == std::string::npos ? "" : Trim(line.substr(eq + 1));
    if (eq == std::string::npos || !Apply(name, value, record)) {
      error = "line " + std::to_string(number) + ": cannot use \"" + line + "\"";
      return false;
    }
  }
  return true;
}
