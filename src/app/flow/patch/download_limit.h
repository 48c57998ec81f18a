// Which download speed limit a run holds to, and a new one the player
// enters while it runs. In order of precedence: tolmark-launch's
// --limit-rate (that run alone), the player's choice kept in the client
// folder, the deployment's default. The limit is the pace of the run's
// delivery room, which every transfer takes its bytes from, so a new value
// holds at once for the transfers already running.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/flow/patch/limit_file.h"
#include "patch/delivery/pace.h"

namespace flow {

class LauncherContext;

std::uint64_t ChooseLimit(const std::optional<std::uint64_t>& command_line, const StoredLimit& stored,
                          std::uint64_t deployment);

// At the start of a run, in the client folder: sets the run's pace.
void ApplyDownloadLimit(LauncherContext& ctx);

// Why `text` is not a limit, as one line that names it.
std::string LimitRefusal(const std::string& text);

// The player's new limit as typed (empty: none).
struct LimitEntry {
  enum class Result {
    kRefused,  // not a limit: nothing changed; `message` says why
    kKept,     // applied and stored
    kNotKept,  // applied to this run, but it could not be stored; `message` says so
  };
  Result result = Result::kRefused;
  std::uint64_t rate = 0;
  std::string message;
};
LimitEntry EnterLimit(const std::string& text, const std::string& path, delivery::Pace& pace);

}  // namespace flow
