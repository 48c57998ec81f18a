/*
 * Repeats one archive's transfer until it succeeds, is stopped or runs out of attempts; only the
 * last attempt's result decides the message shown.
 */
#include "app/flow/download_attempts.h"

#include "app/flow/launcher_context.h"
#include "config/run_text.h"
#include "platform/message_box.h"

namespace flow {

int DownloadWithAttempts(LauncherContext& ctx, int slot, const std::string& address, const std::string& name,
                         std::size_t index, const std::function<bool()>& may_report) {
  int result = 0;
  for (int attempt = 0; attempt < kDownloadAttempts; ++attempt) {
    ctx.YieldStep();
    result = ctx.engine.DownloadPatchFileOn(slot, address, name, index);
    if (result == 1) return 1;
    // A transfer broken by a stop is not tried again.
    if (result == 0 || ctx.StopRequested() || ctx.flags.transfers_abandoned.load()) return 0;
  }
  // Reached only when no attempt returned 0 or 1 and no stop was seen, so may_report runs at most
  // once; 2 picks text 54, other codes 55.
  if (may_report()) ctx.Message(GetRunText(result == 2 ? 54 : 55), ctx.system.ApplicationName(), platform::kMbOk);
  return 0;
}

}  // namespace flow
