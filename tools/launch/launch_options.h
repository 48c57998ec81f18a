// tolmark-launch's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace launchtool {

struct Options {
  bool answer_yes = false;
  int version_port = 0;
  bool repair = false;
  int parallel = 0;  // 0: the deployment's number of transfer slots
  unsigned rate_window_ms = 0;  // 0: the transports' own
  std::optional<std::uint64_t> limit_rate;  // none: the client folder's, else the deployment's
  std::string command_line;
};

// False for a command line the program does not take; `error` then says in
// a few words which argument is wrong and what it needs
// ("--parallel needs a number from 1 to 4, not \"9\"").
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string* error);

}  // namespace launchtool
