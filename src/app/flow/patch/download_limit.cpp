/*
 * Decides which speed limit applies and sets it on a pace, both at the start of a run and when a
 * new one is typed in. Stored and typed values end up as bytes a second, where 0 stands for no
 * limit.
 */
#include "app/flow/patch/download_limit.h"

#include "app/flow/run/run_context.h"
#include "patch/delivery/rate_text.h"
#include "platform/diagnostics.h"

namespace flow {

std::uint64_t ChooseLimit(const std::optional<std::uint64_t>& command_line, const StoredLimit& stored,
                          std::uint64_t deployment) {
  // Presence decides, not the value: a 0 given here or stored as kSet still outranks a nonzero
  // deployment default.
  if (command_line) return *command_line;
  if (stored.state == StoredLimit::State::kSet) return stored.rate;
  return deployment;
}

void ApplyDownloadLimit(LauncherContext& ctx) {
  // With an override the file is not read at all, so an unreadable one is not reported either.
  StoredLimit stored = ctx.limit_override ? StoredLimit{} : ReadStoredLimit(kLimitFile);
  // A file the player edited into something else costs the choice, not the run.
  if (stored.state == StoredLimit::State::kUnreadable)
    TOLMARK_DIAGNOSTIC("download limit: %s holds no speed limit; the deployment's is used\n", kLimitFile);
  ctx.delivery.pace().SetRate(ChooseLimit(ctx.limit_override, stored, deployment::kDownloadLimit));
}

std::string LimitRefusal(const std::string& text) {
  return "\"" + text +
         "\" is not a download speed limit: give bytes a second of at least 1K, with K (1024) or "
         "M (1024 x 1024), as in 500K or 2M; empty, 0 or none is no limit.";
}

LimitEntry EnterLimit(const std::string& text, const std::string& path, delivery::Pace& pace) {
  LimitEntry entry;
  // The entry starts as kRefused, so only the message is needed here, and the pace stays
  // untouched.
  if (!delivery::ParseRate(text, &entry.rate)) {
    entry.message = LimitRefusal(text);
    return entry;
  }
  // Set before storing, so a failed write still leaves the new rate in force for this run.
  pace.SetRate(entry.rate);
  if (StoreLimit(path, entry.rate)) {
    entry.result = LimitEntry::Result::kKept;
    return entry;
  }
  entry.result = LimitEntry::Result::kNotKept;
  entry.message = "The download speed limit holds for this run, but it could not be saved in " + path +
                  " for the next ones.";
  return entry;
}

}  // namespace flow
