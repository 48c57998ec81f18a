#include "launch_options.h"

#include <cstdlib>

#include "app/flow/download_limit.h"
#include "patch/delivery/rate_text.h"

namespace launchtool {

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string* error) {
  error->clear();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--answer" && i + 1 < argc) {
      std::string value = argv[++i];
      if (value != "yes" && value != "no") return false;
      options.answer_yes = value == "yes";
    } else if (arg == "--version-port" && i + 1 < argc) {
      char* end = nullptr;
      long port = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || port <= 0 || port > 65535) return false;
      options.version_port = static_cast<int>(port);
    } else if (arg == "--repair") {
      options.repair = true;
    } else if (arg == "--parallel" && i + 1 < argc) {
      char* end = nullptr;
      long slots = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || slots < 1 || slots > 4) return false;
      options.parallel = static_cast<int>(slots);
    } else if (arg == "--rate-window" && i + 1 < argc) {
      char* end = nullptr;
      long ms = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || ms < 100 || ms > 600000) return false;
      options.rate_window_ms = static_cast<unsigned>(ms);
    } else if (arg == "--limit-rate" && i + 1 < argc) {
      std::uint64_t rate = 0;
      std::string value = argv[++i];
      if (!delivery::ParseRate(value, &rate)) {
        *error = "tolmark-launch: --limit-rate: " + flow::LimitRefusal(value);
        return false;
      }
      options.limit_rate = rate;
    } else if (arg.rfind("--", 0) == 0) {
      return false;
    } else {
      if (!options.command_line.empty()) options.command_line += ' ';
      options.command_line += arg;
    }
  }
  return true;
}

}  // namespace launchtool
