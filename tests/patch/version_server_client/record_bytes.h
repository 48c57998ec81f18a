// Builds server replies for the tests: the 948-byte record, little-endian.
#pragma once

#include <cstdint>
#include <limits>
#include <cstring>
#include <string>
#include <vector>

inline void PutWord(std::string& r, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) r[at + i] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// Writes the number of versions given, unless another count is asked for.
inline constexpr std::int32_t kCountOfVersions = std::numeric_limits<std::int32_t>::min();

inline std::string RecordBytes(const std::vector<std::int32_t>& versions, const std::string& notice = "http://n",
                               const std::string& lists = "http://l", const std::string& files = "http://f",
                               std::int32_t count = kCountOfVersions) {
  std::string r(948, '\0');
  std::memcpy(&r[160], notice.data(), notice.size());
  std::memcpy(&r[288], lists.data(), lists.size());
  std::memcpy(&r[416], files.data(), files.size());
  PutWord(r, 544, count == kCountOfVersions ? static_cast<std::int32_t>(versions.size()) : count);
  for (std::size_t i = 0; i < versions.size() && i < 100; ++i) PutWord(r, 548 + 4 * i, versions[i]);
  return r;
}
