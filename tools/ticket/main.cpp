// tolmark-ticket: reads and writes launch tickets, for the game client's side
// of the scheme and for checks by hand.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/launch_ticket.h"
#include "usage_error.h"

namespace {

constexpr char kUsage[] =
    "usage: tolmark-ticket decode TICKET\n"
    "       tolmark-ticket encode [SLOT-TEXT...]\n"
    "\n"
    "decode prints the fields of a ticket (the text after \" -AX:\", up to a tab).\n"
    "encode prints the ticket of a record with the given slot texts, flag 1 and value 0.\n"
    "exit status: 0 done, 1 not a valid ticket or a slot that does not fit (one line\n"
    "             on standard error says why), 2 a wrong or missing argument (one line\n"
    "             names it)\n";

void PrintPrintable(const std::string& s) {
  // The unsigned type keeps a byte such as 0xE9 from turning negative, which would fail the range
  // test and print as more than two digits. A backslash is escaped as \x5C so that it cannot be
  // taken for the start of an escape.
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '\\')
      std::putchar(c);
    else
      std::printf("\\x%02X", c);
  }
}

int Decode(const std::string& text) {
  app::DecodedTicket ticket;
  std::string error;
  if (!app::DecodeTicket(text, ticket, error)) {
    std::fprintf(stderr, "tolmark-ticket: not a valid ticket: %s\n", error.c_str());
    return 1;
  }
  std::printf("type: %d\nslots: %zu\n", ticket.type, ticket.slots.size());
  for (std::size_t i = 0; i < ticket.slots.size(); ++i) {
    // The number before the quoted text counts the slot's raw bytes, not the characters printed
    // once some are escaped.
    std::printf("slot %zu: %zu \"", i, ticket.slots[i].size());
    PrintPrintable(ticket.slots[i]);
    std::printf("\"\n");
  }
  std::printf("flag: %u\nmarker: 0x%08X\nvalue: %u\nfiller bytes: %zu\n", ticket.flag, ticket.marker, ticket.value,
              ticket.filler_bytes);
  return 0;
}

int Encode(int count, char** texts) {
  app::LaunchTicket ticket(count);
  for (int i = 0; i < count; ++i) {
    // The ticket may have fewer slots than count, so the index is checked before SetSlot is tried.
    // The first text that does not fit ends the run with nothing on standard output.
    if (i >= ticket.SlotCount() || !ticket.SetSlot(i, texts[i])) {
      std::fprintf(stderr, "tolmark-ticket: slot %d does not fit (at most 254 slots of 255 bytes)\n", i);
      return 1;
    }
  }
  ticket.flag = 1;
  // The first call, with no buffer, gives the length; the second fills a buffer one byte longer.
  // That buffer starts zeroed, and what is printed ends at its first zero byte.
  std::size_t length = app::EncodeTicket(ticket, 0, nullptr, 0);
  std::string out(length + 1, '\0');
  app::EncodeTicket(ticket, 0, out.data(), out.size());
  std::printf("%s\n", out.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) return std::fputs(kUsage, stdout), 0;
  if (argc == 3 && !std::strcmp(argv[1], "decode")) return Decode(argv[2]);
  if (argc >= 2 && !std::strcmp(argv[1], "encode")) return Encode(argc - 2, argv + 2);
  // The argument count is tested first because argv[1] may be absent. A decode with no ticket, or
  // with more than one, gets here past the tests above.
  const std::string what = argc < 2                          ? "a command is needed: decode or encode"
                           : !std::strcmp(argv[1], "decode") ? "decode needs one TICKET"
                                                             : "unknown command " + std::string(argv[1]);
  return toolargs::UsageError("tolmark-ticket", what, 2);
}
