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

// False for a command line the program does not take. `error` then holds
// one line that says what is wrong with a value it knows how to judge
// (--limit-rate), or stays empty (the usage says the rest).
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string* error);

}  // namespace launchtool
