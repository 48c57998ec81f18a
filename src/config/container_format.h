// The script container file: a header, then one entry per member, each
// member compressed with the container's method and guarded by a CRC-32
// seeded with the container's key value. All integers little-endian.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace container {

inline constexpr std::uint32_t kMagic = 0x6458BC17;
inline constexpr std::uint32_t kCurrentVersion = 0x10000001;
inline constexpr std::uint32_t kMethodLzo = 1;
inline constexpr std::uint32_t kMethodZlib = 2;
inline constexpr std::uint32_t kFolderAttribute = 0x10;
// Header texts and member names are shorter than this.
inline constexpr std::uint32_t kMaxTextBytes = 1024;

struct Header {
  std::uint32_t version = kCurrentVersion;
  std::uint32_t revision = 0;
  std::string text1;
  std::string text2;
  std::uint32_t script_type = 0;
  std::uint64_t largest_member = 0;
  std::uint64_t time = 0;
  std::uint32_t member_count = 0;
  std::uint32_t key_value = 0;  // unmasked
  bool IsCurrent() const { return version == kCurrentVersion; }
};

struct Entry {
  std::uint64_t offset = 0;  // of the entry in the container
  std::uint32_t attributes = 0;
  std::string name;  // unscrambled
  std::uint32_t compressed_size = 0;
  std::uint64_t original_size = 0;
  std::uint32_t checksum = 0;
  std::uint64_t time = 0;
  bool IsFolder() const { return (attributes & kFolderAttribute) != 0; }
  // Where the next entry begins.
  std::uint64_t NextOffset() const {
    return offset + 8 + name.size() + (IsFolder() ? 0 : 24 + std::uint64_t{compressed_size});
  }
};

// Names and header texts are stored XOR-ed with the deployment's scramble
// key, byte i with key byte i mod 4; the same call unscrambles.
std::string Scramble(const std::string& text);

enum class ReadResult { kOk, kBadMagic, kTruncated };
// Reads the header from the start of `file`, leaving it at the first entry.
ReadResult ReadHeader(std::FILE* file, Header& header);
// Reads one entry's header at the current position (`offset`); for a file
// entry it stops in front of the member's data. False when truncated or
// when the name is too long.
bool ReadEntry(std::FILE* file, std::uint64_t offset, Entry& entry);
// Reads the trailing total size of a current-format container.
bool ReadU64(std::FILE* file, std::uint64_t& value);
bool ReadU32(std::FILE* file, std::uint32_t& value);

// The member key: NameKey with the container magic as seed, over the name
// with its bytes A to Z lower-cased.
std::uint64_t MemberKey(const std::string& name);

}  // namespace container
