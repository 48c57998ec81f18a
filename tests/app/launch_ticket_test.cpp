/*
 * Takes launch tickets through their whole life: a ticket is built or filled, encoded to
 * hexadecimal text, and decoded again to compare the fields. One test rebuilds the text by hand
 * from the deployment constants, so encoder and decoder cannot drift together unnoticed. The
 * others pin the padding, the buffer and slot limits, and the damaged texts the decoder must
 * refuse with a reason.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "app/launch_ticket.h"
#include "deployment.h"

namespace {

// EncodeTicket returns the character count without the terminator, and 0 when the buffer is too
// small, so a refused ticket comes back as an empty string.
std::string Encode(const app::LaunchTicket& ticket, std::uint32_t filler) {
  char out[app::kTicketBufferSize];
  std::size_t n = app::EncodeTicket(ticket, filler, out, sizeof out);
  return std::string(out, n);
}

// isxdigit also accepts a to f, hence the extra islower test. The casts matter because a negative
// char is undefined for these functions. An empty text passes, so callers check the size as well.
bool IsUpperHex(const std::string& s) {
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::islower(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

TEST(LaunchTicket, EveryLaunchTicketIs28UppercaseHexCharactersAndDecodes) {
  char out[app::kTicketBufferSize];
  ASSERT_EQ(app::BuildLaunchTicket(out), 1);
  std::string text = out;
  EXPECT_EQ(text.size(), 28u);
  EXPECT_TRUE(IsUpperHex(text));

  app::DecodedTicket d;
  std::string error;
  ASSERT_TRUE(app::DecodeTicket(text, d, error)) << error;
  EXPECT_EQ(d.type, 4097);
  // Two empty slots still cost one length byte each: count, two lengths and flag make 4 bytes,
  // marker and value 8 more, so 12 bytes are 24 digits after the 4 of the type.
  EXPECT_EQ(d.slots, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(d.flag, 1u);
  EXPECT_EQ(d.marker, deployment::kTicketMarker);
  EXPECT_EQ(d.value, 0u);
  EXPECT_EQ(d.filler_bytes, 0u);
}

TEST(LaunchTicket, OneSlotAbcHas14PlainBytesTwoFillerBytesAnd36Characters) {
  app::LaunchTicket ticket(1);
  ASSERT_TRUE(ticket.SetSlot(0, "abc"));
  ticket.flag = 1;
  std::vector<std::uint8_t> plain = ticket.PlainBytes(0xBEEF);
  // 1 count + 1 length + 3 text + 1 flag + 4 marker + 4 value = 14, filled up to whole 4-byte
  // words.
  ASSERT_EQ(plain.size(), 16u);
  EXPECT_EQ(plain[14], 0xEF);  // filler: the low bytes of the number
  EXPECT_EQ(plain[15], 0xBE);

  std::string text = Encode(ticket, 0xBEEF);
  ASSERT_EQ(text.size(), 36u);
  app::DecodedTicket d;
  std::string error;
  ASSERT_TRUE(app::DecodeTicket(text, d, error)) << error;
  EXPECT_EQ(d.slots, (std::vector<std::string>{"abc"}));
  EXPECT_EQ(d.flag, 1u);
  EXPECT_EQ(d.filler_bytes, 2u);
}

// The layout on the wire: the masked type first, then byte planes of the
// words scrambled with the key table, in the configured plane order.
TEST(LaunchTicket, TypeAndPlanesFollowTheScheme) {
  app::LaunchTicket ticket(2);
  ticket.flag = 1;
  std::string text = Encode(ticket, 0);
  char type[5];
  std::snprintf(type, sizeof type, "%04X", (4097 ^ deployment::kTicketTypeMask) & 0xFFFF);
  EXPECT_EQ(text.substr(0, 4), type);

  // Plain words: 02 00 00 01 | marker | value 0.
  std::uint32_t words[3] = {0x01000002u, deployment::kTicketMarker, 0};
  std::string body;
  for (int plane : deployment::kTicketPlaneOrder)
    for (int i = 0; i < 3; ++i) {
      char hex[3];
      // Masking after the shift keeps one byte, so two digits and the terminator fit hex. Plane 3
      // of word 0, for example, is its top byte 0x01 xored with the key's top byte.
      std::snprintf(hex, sizeof hex, "%02X", ((words[i] ^ deployment::kTicketKeys[i]) >> (8 * plane)) & 0xFF);
      body += hex;
    }
  EXPECT_EQ(text.substr(4), body);
}

TEST(LaunchTicket, EncoderReportsTheLengthWithoutBufferAndRefusesOneTooSmall) {
  app::LaunchTicket ticket(2);
  // A null buffer only asks for the length. The terminator is not counted, so the caller must
  // provide one character more than the result.
  EXPECT_EQ(app::EncodeTicket(ticket, 0, nullptr, 0), 28u);
  char exact[29];
  EXPECT_EQ(app::EncodeTicket(ticket, 0, exact, sizeof exact), 28u);
  EXPECT_EQ(std::string(exact).size(), 28u);
  char short_by_one[28];
  EXPECT_EQ(app::EncodeTicket(ticket, 0, short_by_one, sizeof short_by_one), 0u);
}

TEST(LaunchTicket, SlotLimitsHold) {
  EXPECT_EQ(app::LaunchTicket(300).SlotCount(), 254);
  app::LaunchTicket ticket(254);
  EXPECT_TRUE(ticket.SetSlot(253, std::string(255, 'x')));
  EXPECT_FALSE(ticket.SetSlot(0, std::string(256, 'x')));
  EXPECT_FALSE(ticket.SetSlot(254, "x"));
  // Fills each slot to its limit with a letter that depends on its index, so swapped slots would
  // show; slot 253 gets 't', as 253 % 26 is 19.
  for (int i = 0; i < 254; ++i) ticket.SetSlot(i, std::string(255, static_cast<char>('a' + i % 26)));
  // The largest record does not fit the launch buffer and is refused, not overrun.
  char out[app::kTicketBufferSize];
  EXPECT_EQ(app::EncodeTicket(ticket, 0, out, sizeof out), 0u);
  std::size_t length = app::EncodeTicket(ticket, 0, nullptr, 0);
  std::string big(length + 1, '\0');
  ASSERT_EQ(app::EncodeTicket(ticket, 0, big.data(), big.size()), length);
  app::DecodedTicket d;
  std::string error;
  ASSERT_TRUE(app::DecodeTicket(big.substr(0, length), d, error)) << error;
  ASSERT_EQ(d.slots.size(), 254u);
  EXPECT_EQ(d.slots[253], std::string(255, 'a' + 253 % 26));
}

TEST(LaunchTicket, DecoderRejectsMalformedTexts) {
  char good[app::kTicketBufferSize];
  ASSERT_EQ(app::BuildLaunchTicket(good), 1);
  std::string g = good;
  std::string wrong_type = g;
  // Swaps in another valid digit, so the text stays well-formed hexadecimal and only the type is
  // wrong.
  wrong_type[0] = wrong_type[0] == '0' ? '1' : '0';
  std::string bad_digit = g;
  bad_digit[10] = 'G';
  std::string wrong_marker = g;
  wrong_marker[4 + 2 * 1] = wrong_marker[4 + 2 * 1] == '0' ? '1' : '0';  // a byte of word 1: the marker
  const struct {
    std::string text;
    const char* label;
  } cases[] = {
      {"", "empty"},
      {g.substr(0, 27), "odd length"},
      {g.substr(0, 20), "too short"},
      {g + "00", "body not whole words"},
      {wrong_type, "other record type"},
      {bad_digit, "not hexadecimal"},
      {wrong_marker, "marker changed"},
  };
  // The length cases differ in kind: 20 characters leave 8 body bytes, whole words but fewer than
  // the 10 a record without slots needs, while 30 leave 13 bytes, which are not whole words.
  for (const auto& c : cases) {
    app::DecodedTicket d;
    std::string error;
    EXPECT_FALSE(app::DecodeTicket(c.text, d, error)) << c.label;
    EXPECT_FALSE(error.empty()) << c.label;
  }
}
