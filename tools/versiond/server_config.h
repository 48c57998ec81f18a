// The reference version server's configuration and the record it answers.
//
// Config file grammar, one setting per line:
//   notice = URL          base address of "delete.txt" and "readme.txt"
//   lists = URL           base address of the version lists
//   files = URL           base address of the patch archives
//   versions = 100, 101   the client versions, oldest first
// Blank lines and lines starting with '#' are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace versiond {

inline constexpr std::size_t kRecordSize = 948;
using Record = std::array<std::uint8_t, kRecordSize>;

struct ServerConfig {
  std::string notice;
  std::string lists;
  std::string files;
  std::vector<std::int32_t> versions;
};

// False with a message naming the line in `error`.
bool ParseServerConfig(const std::string& text, ServerConfig& out, std::string& error);
bool LoadServerConfig(const std::string& path, ServerConfig& out, std::string& error);

// 160 zero bytes, the three addresses in 128-byte fields, the count and up
// to 100 versions, all little-endian.
Record BuildRecord(const ServerConfig& config);

}  // namespace versiond
