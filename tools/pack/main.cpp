// tolmark-pack: makes and reads the launcher's script containers and turns
// UTF-8 tables into the launcher's UTF-16 table files.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/container_format.h"
#include "pack_commands.h"
#include "usage_error.h"

namespace {

const char kUsage[] =
    "usage:\n"
    "  tolmark-pack pack <folder> <container> --method lzo|zlib [--key N]\n"
    "      packs every file below <folder> under its relative path (key value 0 without --key)\n"
    "  tolmark-pack list <container>\n"
    "  tolmark-pack extract <container> <member> <file>\n"
    "  tolmark-pack table <in.tsv> <out.dat>\n"
    "      converts a UTF-8 tab-separated table into the UTF-16LE table format\n"
    "exit status: 0 done, 1 failed (one line on standard error says why),\n"
    "             2 a wrong or missing argument (one line names it)\n";

// The help on standard output, or one line naming what is wrong.
int Usage(const char* problem) {
  // Null, not an empty text, is what asks for the help.
  if (problem) return toolargs::UsageError("tolmark-pack", problem, 2);
  std::fputs(kUsage, stdout);
  return 0;
}

// Base 0 takes decimal, 0x hex and octal, so "0x10" gives 16. strtoull accepts a minus sign and
// wraps the value, hence the test of the first character; errno catches overflow of 64 bits and
// the comparison that of 32.
bool ParseKey(const char* text, std::uint32_t& key) {
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(text, &end, 0);
  if (errno || end == text || *end || v > 0xFFFFFFFFull || text[0] == '-') return false;
  key = static_cast<std::uint32_t>(v);
  return true;
}

// Positions 0 to 2 hold the command, the folder and the container; options follow in any order,
// and a repeated one keeps its last value. method stays 0 until --method is seen, which makes 0
// the mark for "not given", while a key of 0 is a valid default.
int Pack(const std::vector<std::string>& args) {
  if (args.size() < 3) return Usage("pack needs a folder and a container");
  std::uint32_t method = 0, key = 0;
  for (std::size_t i = 3; i < args.size(); ++i) {
    if ((args[i] == "--method" || args[i] == "--key") && i + 1 >= args.size()) {
      // The temporary string lives until the full expression ends, so the pointer stays valid
      // through the call.
      return Usage((args[i] + (args[i] == "--method" ? " needs lzo or zlib" : " needs a 32-bit number")).c_str());
    } else if (args[i] == "--method" && i + 1 < args.size()) {
      const std::string& m = args[++i];
      method = m == "lzo" ? container::kMethodLzo : m == "zlib" ? container::kMethodZlib : 0;
      if (!method) return Usage(("--method needs lzo or zlib, not \"" + m + "\"").c_str());
    } else if (args[i] == "--key" && i + 1 < args.size()) {
      // ++i has run by the time the message is built, so args[i] is the refused value there.
      if (!ParseKey(args[++i].c_str(), key))
        return Usage(("--key needs a 32-bit number, not \"" + args[i] + "\"").c_str());
    } else {
      return Usage(("unknown option " + args[i]).c_str());
    }
  }
  if (!method) return Usage("pack needs --method lzo or --method zlib");
  return PackFolder(args[1], args[2], method, key);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command given");
  const std::string& command = args[0];
  if (command == "--help" || command == "-h" || command == "help") return Usage(nullptr);
  if (command == "pack") return Pack(args);
  // The count includes the command itself: "list" with its one container makes 2.
  if (command == "list") return args.size() == 2 ? ListContainer(args[1]) : Usage("list takes one container");
  if (command == "extract") {
    return args.size() == 4 ? ExtractMember(args[1], args[2], args[3]) : Usage("extract takes a container, a member and a file");
  }
  if (command == "table") return args.size() == 3 ? ConvertTable(args[1], args[2]) : Usage("table takes an input and an output");
  return Usage(("unknown command " + command).c_str());
}
