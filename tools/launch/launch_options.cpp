/*
 * Reads the arguments from left to right into Options and stops at the first one it cannot take,
 * leaving what was already set. NeedOf both recognises the options that take a value and words
 * their errors. Words that do not begin with "--" are joined into the launcher's command line and
 * may stand between options.
 */
#include "launch_options.h"

#include <cstdlib>

#include "app/flow/patch/download_limit.h"
#include "patch/delivery/rate_text.h"

namespace launchtool {

namespace {

bool ParseRange(const char* text, long low, long high, long* out) {
  char* end = nullptr;
  *out = std::strtol(text, &end, 10);
  // The empty test is needed because strtol would also leave `end` on the terminator there. "4x"
  // fails on the x.
  return *text != '\0' && *end == '\0' && *out >= low && *out <= high;
}

// What an option that takes a value needs, as the error line says it.
const char* NeedOf(const std::string& arg) {
  if (arg == "--answer") return "yes or no";
  if (arg == "--version-port") return "a port from 1 to 65535";
  if (arg == "--parallel") return "a number from 1 to 4";
  if (arg == "--rate-window") return "milliseconds from 100 to 600000";
  if (arg == "--limit-rate") return "a rate such as 500K, 2M or 0";
  return nullptr;
}

bool Refuse(std::string* error, const std::string& what) {
  *error = what;
  return false;
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string* error) {
  error->clear();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--repair") {
      options.repair = true;
      continue;
    }
    if (const char* need = NeedOf(arg)) {
      if (i + 1 >= argc) return Refuse(error, arg + " needs " + need);
      // The next argument is taken whatever it looks like: "--parallel --repair" is refused with
      // "--repair" as the bad value.
      const std::string value = argv[++i];
      const std::string wrong = arg + " needs " + need + ", not \"" + value + "\"";
      long n = 0;
      if (arg == "--answer") {
        if (value != "yes" && value != "no") return Refuse(error, wrong);
        options.answer_yes = value == "yes";
      } else if (arg == "--version-port") {
        if (!ParseRange(value.c_str(), 1, 65535, &n)) return Refuse(error, wrong);
        options.version_port = static_cast<int>(n);
      } else if (arg == "--parallel") {
        if (!ParseRange(value.c_str(), 1, 4, &n)) return Refuse(error, wrong);
        options.parallel = static_cast<int>(n);
      } else if (arg == "--rate-window") {
        if (!ParseRange(value.c_str(), 100, 600000, &n)) return Refuse(error, wrong);
        options.rate_window_ms = static_cast<unsigned>(n);
      } else {
        // Reached by elimination: an option added to NeedOf without a branch above would be read
        // as a rate.
        std::uint64_t rate = 0;
        if (!delivery::ParseRate(value, &rate)) return Refuse(error, "--limit-rate: " + flow::LimitRefusal(value));
        // A given 0 still fills the optional, which keeps it apart from no option at all.
        options.limit_rate = rate;
      }
    } else if (arg.rfind("--", 0) == 0) {
      return Refuse(error, "unknown option " + arg);
    } else {
      // Words are joined by one space, so the quoting that held an argument together is not kept.
      if (!options.command_line.empty()) options.command_line += ' ';
      options.command_line += arg;
    }
  }
  return true;
}

}  // namespace launchtool
