/*
 * Reads a container's header and entry headers field by field, and supplies the scrambling and
 * member key. ReadHeader rewinds and leaves the stream at the first entry. ReadEntry then reads
 * from wherever the stream stands and only records the offset it is given, so the caller has to
 * move past a member's data before the next call.
 */
#include "config/container_format.h"

#include "config/name_key.h"
#include "deployment.h"
#include "platform/codepage.h"

namespace container {

std::string Scramble(const std::string& text) {
  std::string out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Byte 5 takes i % 4 = 1, a shift of 8, so the second lowest byte of the key.
    auto key_byte = static_cast<char>((deployment::kScrambleKey >> (8 * (i % 4))) & 0xFF);
    out[i] = static_cast<char>(out[i] ^ key_byte);
  }
  return out;
}

bool ReadU32(std::FILE* file, std::uint32_t& value) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, file) != 4) return false;
  // The top byte is widened to unsigned first: as an int, a value of 0x80 or more shifted by 24
  // would run into the sign bit.
  value = b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
  return true;
}

bool ReadU64(std::FILE* file, std::uint64_t& value) {
  std::uint32_t lo = 0, hi = 0;
  if (!ReadU32(file, lo) || !ReadU32(file, hi)) return false;
  value = (std::uint64_t{hi} << 32) | lo;
  return true;
}

namespace {

bool ReadText(std::FILE* file, std::string& text) {
  std::uint32_t length = 0;
  // The length is checked before the buffer is made, so a damaged length cannot ask for a huge
  // one.
  if (!ReadU32(file, length) || length >= kMaxTextBytes) return false;
  std::string raw(length, '\0');
  if (length && std::fread(raw.data(), 1, length, file) != length) return false;
  text = Scramble(raw);
  return true;
}

}  // namespace

ReadResult ReadHeader(std::FILE* file, Header& header) {
  std::rewind(file);
  std::uint32_t magic = 0;
  if (!ReadU32(file, magic) || magic != kMagic) return ReadResult::kBadMagic;
  if (!ReadU32(file, header.version)) return ReadResult::kTruncated;
  // In another version the script type follows the version directly; revision and both texts then
  // keep what the caller's header held.
  if (header.IsCurrent()) {
    if (!ReadU32(file, header.revision) || !ReadText(file, header.text1) || !ReadText(file, header.text2)) {
      return ReadResult::kTruncated;
    }
  }
  std::uint32_t stored_key = 0;
  if (!ReadU32(file, header.script_type) || !ReadU64(file, header.largest_member) || !ReadU64(file, header.time) ||
      !ReadU32(file, header.member_count) || !ReadU32(file, stored_key)) {
    return ReadResult::kTruncated;
  }
  header.key_value = stored_key ^ deployment::kKeyMask;
  return ReadResult::kOk;
}

bool ReadEntry(std::FILE* file, std::uint64_t offset, Entry& entry) {
  entry = Entry{};
  entry.offset = offset;
  std::uint32_t length = 0;
  if (!ReadU32(file, entry.attributes) || !ReadU32(file, length) || length >= kMaxTextBytes) return false;
  std::string raw(length, '\0');
  if (length && std::fread(raw.data(), 1, length, file) != length) return false;
  entry.name = Scramble(raw);
  // A folder entry ends after its name, and its sizes, checksum and time stay zero from the reset
  // above.
  if (entry.IsFolder()) return true;
  return ReadU32(file, entry.compressed_size) && ReadU64(file, entry.original_size) &&
         ReadU32(file, entry.checksum) && ReadU64(file, entry.time);
}

std::uint64_t MemberKey(const std::string& name) {
  std::string lower = name;
  platform::LowerAsciiBytes(lower);
  return NameKey(lower.data(), lower.size(), kMagic);
}

}  // namespace container
