/*
 * Turns a record of text slots, flag, marker and value into hexadecimal text and back. PlainBytes
 * lays the record out in whole 32-bit words; EncodeTicket XORs each word with a key and writes the
 * bytes plane by plane behind four type digits. DecodeTicket runs the same steps backwards,
 * relying on XOR undoing itself, so layout, keys and plane order must change in both directions
 * together.
 */
#include "app/launch_ticket.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "deployment.h"

namespace app {

namespace {

// The key index wraps at this count: word 8 uses key 0 again. The key table needs at least this
// many entries.
constexpr std::size_t kWordsInKeyTable = 8;

// Low byte first: 0x12345678 becomes 78 56 34 12.
void AppendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t ReadLittleEndian(const std::uint8_t* p) {
  // The top byte is made unsigned before the shift, since 0x80 or more would not fit a signed int
  // there.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint32_t ScrambledWord(const std::vector<std::uint8_t>& plain, std::size_t i) {
  return ReadLittleEndian(&plain[4 * i]) ^ deployment::kTicketKeys[i % kWordsInKeyTable];
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Does no bounds check of its own: the caller ensures that `at + digits` lies within the text.
// After a failure `out` holds the digits read so far.
bool ParseHex(const std::string& text, std::size_t at, std::size_t digits, std::uint32_t& out) {
  out = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    int d = HexDigit(text[at + i]);
    if (d < 0) return false;
    out = (out << 4) | static_cast<std::uint32_t>(d);
  }
  return true;
}

}  // namespace

// A negative count becomes 0. The upper limit keeps the count within the single byte that
// PlainBytes gives it.
LaunchTicket::LaunchTicket(int slot_count)
    : slots_(static_cast<std::size_t>(slot_count < 0 ? 0 : (slot_count > kMaxTicketSlots ? kMaxTicketSlots : slot_count))) {}

bool LaunchTicket::SetSlot(int index, const std::string& text) {
  // A text may have 255 bytes at most, because its length is stored in one byte.
  if (index < 0 || index >= SlotCount() || text.size() >= kTicketSlotSize) return false;
  slots_[static_cast<std::size_t>(index)] = text;
  return true;
}

std::vector<std::uint8_t> LaunchTicket::PlainBytes(std::uint32_t filler) const {
  std::vector<std::uint8_t> bytes;
  bytes.push_back(static_cast<std::uint8_t>(slots_.size()));
  for (const std::string& s : slots_) {
    bytes.push_back(static_cast<std::uint8_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  bytes.push_back(static_cast<std::uint8_t>(flag));
  AppendLittleEndian(bytes, deployment::kTicketMarker);
  AppendLittleEndian(bytes, value);
  // At most three filler bytes are needed. Two slots, one empty and one holding "ab", give 14
  // bytes and take two.
  for (int i = 0; bytes.size() % 4 != 0; ++i) bytes.push_back(static_cast<std::uint8_t>(filler >> (8 * i)));
  return bytes;
}

std::size_t EncodeTicket(const LaunchTicket& ticket, std::uint32_t filler, char* out, std::size_t out_size) {
  std::vector<std::uint8_t> plain = ticket.PlainBytes(filler);
  // Two digits for each byte and four for the type: 12 plain bytes give 28 characters.
  std::size_t length = 2 * plain.size() + 4;
  if (!out) return length;
  // The text, its four type digits and the terminating zero must all fit.
  if (length >= out_size) return 0;
  std::memset(out, 0, out_size);
  unsigned type = (kTicketRecordType ^ deployment::kTicketTypeMask) & 0xFFFFu;
  char* p = out + std::snprintf(out, out_size, "%04X", type);
  std::size_t words = plain.size() / 4;
  for (int plane : deployment::kTicketPlaneOrder) {
    for (std::size_t i = 0; i < words; ++i) {
      // One pass writes the same byte position of every word, so three words give six digits per
      // plane.
      unsigned byte = (ScrambledWord(plain, i) >> (8 * plane)) & 0xFFu;
      // The size 3 covers two digits and a zero. The next pair overwrites that zero, and the last
      // one still fits because `length` is below `out_size`.
      std::snprintf(p, 3, "%02X", byte);
      p += 2;
    }
  }
  return length;
}

int BuildLaunchTicket(char (&out)[kTicketBufferSize]) {
  // Two empty slots make 12 plain bytes (count, two lengths, flag, marker, value), so the text has
  // 28 characters.
  LaunchTicket ticket(2);
  ticket.flag = 1;
  // rand() is seeded with the time when the launcher starts.
  auto filler = static_cast<std::uint32_t>(std::rand());
  return EncodeTicket(ticket, filler, out, sizeof out) == 0 ? 0 : 1;
}

namespace {

// Undoes the byte planes and the key table: the plain record bytes.
bool UnscrambleBody(const std::string& text, std::vector<std::uint8_t>& plain, std::string& error) {
  // Relies on the length check in DecodeTicket: 28 characters give 12 bytes, or three whole words.
  std::size_t n = (text.size() - 4) / 2;
  std::size_t words = n / 4;
  std::vector<std::uint32_t> scrambled(words, 0);
  std::size_t at = 4;
  for (int plane : deployment::kTicketPlaneOrder) {
    for (std::size_t i = 0; i < words; ++i, at += 2) {
      std::uint32_t byte = 0;
      if (!ParseHex(text, at, 2, byte)) return (error = "not a hexadecimal text"), false;
      // Each plane fills its own byte of a word, so the key can be applied only after the last
      // plane has been read.
      scrambled[i] |= byte << (8 * plane);
    }
  }
  plain.clear();
  for (std::size_t i = 0; i < words; ++i)
    AppendLittleEndian(plain, scrambled[i] ^ deployment::kTicketKeys[i % kWordsInKeyTable]);
  return true;
}

// Fills `out` while it reads, so after a failure some fields may already be set.
bool ParseRecord(const std::vector<std::uint8_t>& plain, DecodedTicket& out, std::string& error) {
  std::size_t pos = 0;
  std::size_t count = plain[pos++];
  for (std::size_t s = 0; s < count; ++s) {
    if (pos >= plain.size()) return (error = "slots run past the end"), false;
    std::size_t len = plain[pos++];
    if (pos + len > plain.size()) return (error = "slots run past the end"), false;
    out.slots.emplace_back(reinterpret_cast<const char*>(&plain[pos]), len);
    pos += len;
  }
  // Nine bytes must follow the slots: one for the flag, four for the marker and four for the
  // value.
  if (pos + 9 > plain.size()) return (error = "record too short"), false;
  out.flag = plain[pos];
  out.marker = ReadLittleEndian(&plain[pos + 1]);
  out.value = ReadLittleEndian(&plain[pos + 5]);
  out.filler_bytes = plain.size() - (pos + 9);
  // Padding to a multiple of four never takes more than three bytes, so a longer rest is no
  // filler.
  if (out.filler_bytes >= 4) return (error = "unexpected bytes after the record"), false;
  if (out.marker != deployment::kTicketMarker) return (error = "wrong marker"), false;
  return true;
}

}  // namespace

bool DecodeTicket(const std::string& text, DecodedTicket& out, std::string& error) {
  out = DecodedTicket{};
  // The shortest record, with no slots, has 10 bytes and is padded to 12. After the type digits
  // each word takes eight digits.
  if (text.size() < 4 + 2 * 12 || (text.size() - 4) % 8 != 0)
    return (error = "wrong length"), false;
  std::uint32_t type = 0;
  if (!ParseHex(text, 0, 4, type)) return (error = "not a hexadecimal text"), false;
  out.type = static_cast<int>(type ^ deployment::kTicketTypeMask);
  if (out.type != kTicketRecordType) return (error = "wrong record type"), false;
  std::vector<std::uint8_t> plain;
  return UnscrambleBody(text, plain, error) && ParseRecord(plain, out, error);
}

}  // namespace app
