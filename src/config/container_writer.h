// Builds script containers in the current format, the way the launcher's
// ScriptController reads them (used by tolmark-pack and the tests).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace container {

struct MemberSource {
  std::string name;  // relative path with backslashes
  std::string data;
  std::uint64_t time = 0;  // FILETIME of the member's last write
  bool folder = false;
};

struct WriteOptions {
  std::uint32_t method = 2;
  std::uint32_t key_value = 0;
  std::uint32_t revision = 1;
  std::string text1;
  std::string text2;
  std::uint64_t time = 0;
};

// The whole container in memory; false with `error` set on a bad name,
// text or method.
bool BuildContainer(const WriteOptions& options, const std::vector<MemberSource>& members,
                    std::string& bytes, std::string& error);
bool WriteContainer(const std::string& path, const WriteOptions& options,
                    const std::vector<MemberSource>& members, std::string& error);

// Seconds since 1970 as a Windows FILETIME (100 ns since 1601).
std::uint64_t FileTimeFromUnix(std::int64_t seconds);

}  // namespace container
