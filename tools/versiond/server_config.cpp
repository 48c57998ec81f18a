/*
 * Turns settings text into a checked ServerConfig and lays that out as the fixed-size record.
 * Loading reads the whole file and passes it to the parser, which sends each line by name to a
 * function that enforces the limits for that setting. BuildRecord relies on those limits for its
 * address copies, so a config filled in by hand must respect them too.
 */
#include "server_config.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace versiond {

namespace {

// One byte of the field is held back for a terminating zero: 127 bytes fit, 128 are refused.
constexpr std::size_t kAddressField = 128;
constexpr std::size_t kMaxVersions = 100;

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Clearing first makes a repeated "versions" line replace the earlier list. On failure `out` may
// hold a partial list.
bool ParseVersions(const std::string& list, std::vector<std::int32_t>& out, std::string& why) {
  out.clear();
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    item = Trim(item);
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(item.c_str(), &end, 10);
    // "12x" stops at 'x', an overflow sets errno, and the empty item in "100,,101" is refused.
    // "100," passes, because getline yields nothing after a final comma.
    if (item.empty() || *end != '\0' || errno != 0 || v <= 0 || v > 0x7FFFFFFF)
      return (why = "versions must be whole numbers from 1 to 2147483647"), false;
    // Strictly ascending, so "100, 100" fails as well.
    if (!out.empty() && v <= out.back()) return (why = "versions must be listed oldest first"), false;
    out.push_back(static_cast<std::int32_t>(v));
  }
  if (out.empty()) return (why = "versions lists no version"), false;
  if (out.size() > kMaxVersions) return (why = "versions lists more than 100 versions"), false;
  return true;
}

bool SetAddress(std::string& field, const std::string& value, std::string& why) {
  if (value.size() >= kAddressField) return (why = "address longer than 127 bytes"), false;
  field = value;
  return true;
}

bool ParseLine(const std::string& key, const std::string& value, ServerConfig& out, std::string& why) {
  if (key == "notice") return SetAddress(out.notice, value, why);
  if (key == "lists") return SetAddress(out.lists, value, why);
  if (key == "files") return SetAddress(out.files, value, why);
  if (key == "versions") return ParseVersions(value, out.versions, why);
  why = "unknown setting '" + key + "'";
  return false;
}

void PutLittleEndian(std::uint8_t* p, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

}  // namespace

bool ParseServerConfig(const std::string& text, ServerConfig& out, std::string& error) {
  ServerConfig config;
  std::stringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    std::size_t eq = line.find('=');
    std::string why = "expected 'name = value'";
    // Only the first '=' splits the line, so an address may contain more of them. The preset `why`
    // survives only when there is no '='.
    if (eq == std::string::npos || !ParseLine(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), config, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
  }
  if (config.versions.empty()) {
    error = "no versions given";
    return false;
  }
  // Assigned only on success; after an error the caller's config is unchanged.
  out = config;
  return true;
}

bool LoadServerConfig(const std::string& path, ServerConfig& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (!ParseServerConfig(text.str(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

Record BuildRecord(const ServerConfig& config) {
  // Zeroes everything, which supplies the address terminators and blanks unused version slots.
  Record r{};
  std::memcpy(&r[160], config.notice.data(), config.notice.size());
  std::memcpy(&r[288], config.lists.data(), config.lists.size());
  std::memcpy(&r[416], config.files.data(), config.files.size());
  // Versions 100 and 101 give 2 at offset 544, 100 at 548 and 101 at 552. A hundredth version ends
  // exactly at 948.
  PutLittleEndian(&r[544], static_cast<std::int32_t>(config.versions.size()));
  for (std::size_t i = 0; i < config.versions.size() && i < kMaxVersions; ++i)
    PutLittleEndian(&r[548 + 4 * i], config.versions[i]);
  return r;
}

}  // namespace versiond
