// tolmark-optfile: writes the option access file "msdisk63.cls" for one
// access level from a text description of the option record. The level's
// access code comes from the deployment values and is never printed.
#include <cstdio>
#include <string>
#include <vector>

#include "deployment.h"
#include "files.h"
#include "option_description.h"
#include "usage_error.h"

namespace {

const char kUsage[] =
    "usage: tolmark-optfile --level developer|administrator|service <description> [-o <file>]\n"
    "  writes the option access file (default name msdisk63.cls) accepted at that level.\n"
    "  The description holds one \"name = value\" per line:\n"
    "    server, file_server            replace the version and file server addresses\n"
    "    text1 .. text4                 carried texts\n"
    "    group, nation, type            service override (developer level only)\n"
    "    client_version, lc_setting, cl_bits, sv_bits   numbers (decimal or 0x hex)\n"
    "exit status: 0 written, 1 the description could not be read or used, or the file\n"
    "             not written (one line on standard error says why), 2 a wrong or\n"
    "             missing argument (one line names it)\n";

// The help on standard output, or one line naming what is wrong.
int Usage(const std::string& problem) {
  // An empty problem means that help was asked for: the text goes to standard output and the
  // status is 0.
  if (!problem.empty()) return toolargs::UsageError("tolmark-optfile", problem, 2);
  std::fputs(kUsage, stdout);
  return 0;
}

// The match is exact, so "Service" is refused; an unknown name returns false and leaves code as it
// was.
bool CodeOfLevel(const std::string& level, std::uint32_t& code) {
  if (level == "developer") code = deployment::kDeveloperCode;
  else if (level == "administrator") code = deployment::kAdministratorCode;
  else if (level == "service") code = deployment::kServiceCode;
  else return false;
  return true;
}

}  // namespace

// The arguments are checked completely before the first file is opened, so a usage error comes
// before any reading or writing; from the reading on, failures return 1. The output is written
// last, once the description has been parsed and the record built.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string level, description, out = option_file::kFileName;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") return Usage("");
    // A last argument of --level or -o has no value behind it; catching it here gives it a message
    // of its own instead of "unexpected argument".
    if ((args[i] == "--level" || args[i] == "-o") && i + 1 >= args.size())
      return Usage(args[i] + (args[i] == "--level" ? " needs developer, administrator or service" : " needs a file"));
    // ++i consumes the value, so whatever follows -o is taken as the file name, even "--level". A
    // repeated option keeps its last value, while a second bare argument is refused because
    // description is already set.
    if (args[i] == "--level" && i + 1 < args.size()) level = args[++i];
    else if (args[i] == "-o" && i + 1 < args.size()) out = args[++i];
    else if (description.empty() && !args[i].empty() && args[i][0] != '-') description = args[i];
    else return Usage("unexpected argument " + args[i]);
  }
  std::uint32_t code = 0;
  // An empty level is tested apart, so that a missing option and a mistyped one get different
  // messages.
  if (level.empty()) return Usage("--level is needed: developer, administrator or service");
  if (!CodeOfLevel(level, code))
    return Usage("--level needs developer, administrator or service, not \"" + level + "\"");
  if (description.empty()) return Usage("a description file is needed");
  std::string text, error, bytes;
  if (!ReadWholeFile(description, text)) {
    std::fprintf(stderr, "tolmark-optfile: cannot read %s\n", description.c_str());
    return 1;
  }
  option_file::Record record;
  // The parser's error begins with the line number, so the printed line reads tool, file, line,
  // reason.
  if (!ParseOptionDescription(text, record, error)) {
    std::fprintf(stderr, "tolmark-optfile: %s: %s\n", description.c_str(), error.c_str());
    return 1;
  }
  if (!option_file::BuildFile(record, code, bytes)) {
    std::fprintf(stderr, "tolmark-optfile: the record breaks a limit (addresses 1023 bytes, texts 255)\n");
    return 1;
  }
  if (!WriteWholeFile(out, bytes)) {
    std::fprintf(stderr, "tolmark-optfile: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: option file for the %s level\n", out.c_str(), level.c_str());
  return 0;
}
