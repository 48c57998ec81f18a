// The launch ticket: a short hexadecimal text that the game client receives
// after " -AX:". The record is laid out as bytes, scrambled word by word with
// a key table and written one byte plane at a time; the constants of the
// scheme are deployment values that the game client shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace app {

inline constexpr int kTicketRecordType = 4097;
inline constexpr int kMaxTicketSlots = 254;
inline constexpr std::size_t kTicketSlotSize = 256;  // a length byte and up to 255 text bytes
inline constexpr std::size_t kTicketBufferSize = 1024;

class LaunchTicket {
 public:
  // Slot counts above 254 are cut to 254; the slots start empty.
  explicit LaunchTicket(int slot_count);

  int SlotCount() const { return static_cast<int>(slots_.size()); }
  // False for a slot outside the record or a text longer than 255 bytes.
  bool SetSlot(int index, const std::string& text);
  const std::string& Slot(int index) const { return slots_[static_cast<std::size_t>(index)]; }

  std::uint32_t flag = 0;   // only its low byte is carried
  std::uint32_t value = 0;

  // The plain record bytes, `filler` supplying the bytes (low byte first)
  // that round the length up to a multiple of four.
  std::vector<std::uint8_t> PlainBytes(std::uint32_t filler) const;

 private:
  std::vector<std::string> slots_;
};

// Writes the ticket text into `out` and returns its length (2n + 4 for n
// plain bytes). With no output buffer, returns the length it would write.
// Returns 0 when the text and its terminating zero do not fit `out_size`.
std::size_t EncodeTicket(const LaunchTicket& ticket, std::uint32_t filler, char* out, std::size_t out_size);

// The ticket of every launch: two empty slots, flag 1, value 0, the filler
// from the random generator. 1 with the text in `out` (1024 bytes), else 0.
int BuildLaunchTicket(char (&out)[kTicketBufferSize]);

// What a ticket text says, for the game's side and for checks.
struct DecodedTicket {
  int type = 0;
  std::vector<std::string> slots;
  std::uint32_t flag = 0;
  std::uint32_t marker = 0;
  std::uint32_t value = 0;
  std::size_t filler_bytes = 0;
};

// False with a reason in `error` for a text that is not a well-formed ticket
// of this scheme (wrong type, odd length, bad digits, wrong marker, slots
// running past the end).
bool DecodeTicket(const std::string& text, DecodedTicket& out, std::string& error);

}  // namespace app
