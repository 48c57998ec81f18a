// The option access file "msdisk63.cls": a zlib-compressed option record
// whose CRC-32 is seeded with one access level's code, so that a file is
// accepted for exactly the level it was made for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace option_file {

inline constexpr char kFileName[] = "msdisk63.cls";
inline constexpr std::uint32_t kSignature = 0x80D36CFA;
inline constexpr std::size_t kMaxRecordBytes = 3116;
inline constexpr std::size_t kMaxAddressBytes = 1023;
inline constexpr std::size_t kMaxTextBytes = 255;

struct Record {
  bool has_server = false;
  std::string server;  // replaces VSIP
  bool has_file_server = false;
  std::string file_server;  // replaces FSIP
  bool has_texts = false;
  std::string texts[4];  // carried, not applied
  bool has_service = false;
  std::int32_t group = 0;
  std::int32_t nation = 0;
  std::int32_t type = 0;
  std::uint32_t client_version = 0;
  std::uint32_t lc_setting = 0;
  std::uint32_t cl_bits = 0;
  std::uint32_t sv_bits = 0;
};

// The record's own byte layout; false for a record that breaks a limit.
bool EncodeRecord(const Record& record, std::string& bytes);
bool DecodeRecord(const unsigned char* data, std::size_t length, Record& record);

// The whole file for one access code.
bool BuildFile(const Record& record, std::uint32_t code, std::string& bytes);
// Checks signature, length and checksum against `code`, then decompresses
// and decodes; false for anything else.
bool ParseFile(const unsigned char* data, std::size_t length, std::uint32_t code, Record& record);
// Reads and parses the file at `path` (native form).
bool ReadFile(const std::string& path, std::uint32_t code, Record& record);

}  // namespace option_file
