#include "app/flow/patch/download_attempts.h"

#include "app/flow/patch/transfer_order.h"
#include "app/flow/run/run_context.h"
#include "config/run_text.h"
#include "platform/message_box.h"

namespace flow {
namespace {

// A transfer broken by a stop, or by an earlier archive's failure, is not
// tried again and says nothing.
bool Ended(LauncherContext& ctx) { return ctx.StopRequested() || CurrentTransferAbandoned(); }

}  // namespace

int DownloadWithAttempts(LauncherContext& ctx, const std::string& address, const std::string& name,
                         std::size_t index, const std::function<void()>& gave_up) {
  int result = 0;
  bool for_good = false;
  const int attempts = ctx.engine.ArchiveAttempts(address);
  for (int attempt = 1; attempt <= attempts && !for_good; ++attempt) {
    ctx.YieldStep();
    {
      TransferAttempt running;
      if (!running.began()) return 0;  // an earlier archive failed for good
      result = ctx.engine.DownloadPatchFile(address, name, index);
    }
    const bool ended = result != 1 && Ended(ctx);
    // A result of 0 has shown its message already.
    for_good = result != 1 && !ended && (result == 0 || attempt == attempts);
    if (for_good && gave_up) gave_up();
    // Until here a box of this attempt held the other transfers.
    ReleaseTransferBoxHolds();
    if (result == 1) return 1;
    if (ended) return 0;
  }
  // The later transfers end at their next block before the player reads why.
  WaitForLaterAttempts([&ctx] { return ctx.StopRequested(); });
  if (result != 0) ctx.Message(GetRunText(result == 2 ? 54 : 55), ctx.system.ApplicationName(), platform::kMbOk);
  return 0;
}

}  // namespace flow
