#include "app/flow/patch_worker.h"

#include "app/flow/launcher_context.h"
#include "app/flow/notice_list.h"
#include "app/flow/patch_sequence.h"
#include "app/flow/version_comparison.h"
#include "config/run_text.h"

namespace flow {
namespace {

// Ends the worker: a stop noticed on the way counts as the reason.
void EndWorker(LauncherContext& ctx, Outcome outcome) {
  ctx.flags.worker_running.store(false);
  ctx.SetOutcome(ctx.StopRequested() ? Outcome::kStopped : outcome);
  ctx.Close();
}

// Select stores the region's server and type; Exit asks the worker to stop.
void AskRegion(LauncherContext& ctx) {
  std::vector<RegionChoice> regions = ctx.config.Services();
  int chosen = ctx.view.ChooseRegion(regions, ctx.service.service_type);
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= regions.size()) {
    ctx.flags.stop_requested.store(true);
    return;
  }
  ctx.service.version_server_address = regions[chosen].server_address;
  ctx.service.service_type = regions[chosen].type;
  ctx.system.RewriteServiceFile(ctx.service, ctx.install_folder, ctx.AdminOptionsActive());
}

void StartClient(LauncherContext& ctx) {
  ctx.system.StartGameClient(ctx.service, {ctx.install_folder, ctx.command_line_copy, ctx.AdminOptionsActive()});
  ctx.YieldStep();
}

// A step of the patch road: yield first, then false when it failed or a stop came.
template <typename Operation>
bool PatchStepSucceeds(LauncherContext& ctx, Operation operation) {
  ctx.YieldStep();
  return operation() != 0;
}

void RunPatch(LauncherContext& ctx) {
  ctx.YieldStep();
  if (ctx.StopRequested()) return EndWorker(ctx, Outcome::kStopped);
  if (!PatchStepSucceeds(ctx, [&] { return ctx.engine.SetContext(); }) ||
      !PatchStepSucceeds(ctx, [&] { return DeleteListStep(ctx); }) ||
      !PatchStepSucceeds(ctx, [&] { return NotesStep(ctx); })) {
    return EndWorker(ctx, Outcome::kPatchFailed);
  }
  ctx.YieldStep();
  PatchSequence sequence(ctx);
  if (sequence.Run() == 0) {
    ctx.system.Sleep(10);
    ctx.view.ShowStatusText(0, GetRunText(21));
    return EndWorker(ctx, Outcome::kPatchFailed);
  }
  // The second before the client starts belongs to the run like every
  // step: an exit question opened in it holds the start, and its Yes ends
  // the run without the client.
  ctx.system.Sleep(1000);
  ctx.YieldStep();
  if (ctx.StopRequested()) return EndWorker(ctx, Outcome::kStopped);
  ctx.flags.worker_running.store(false);
  ctx.view.ShowStatusText(0, GetRunText(20));
  StartClient(ctx);
  EndWorker(ctx, Outcome::kClientStarted);
}

}  // namespace

int DeleteListStep(LauncherContext& ctx) {
  std::string address = ctx.engine.NoticeBase() + "/delete.txt";
  if (ctx.engine.DownloadSmallFile(address, "delete.txt") == 0) return 0;
  ctx.YieldStep();
  return ctx.engine.ApplyDeleteList();
}

int NotesStep(LauncherContext& ctx) {
  std::string address = ctx.engine.NoticeBase() + "/readme.txt";
  if (ctx.engine.DownloadSmallFile(address, "readme.txt") == 0) return 0;
  if (FillNoticeList(ctx, ctx.temporary_folder + "readme.txt") == 0) return 0;
  ctx.YieldStep();
  ctx.view.Invalidate();
  return 1;
}

void RunPatchWorker(LauncherContext& ctx) {
  ctx.flags.worker_running.store(true);
  ctx.YieldStep();
  if (ctx.StopRequested()) return EndWorker(ctx, Outcome::kStopped);
  if (ctx.service.HasRegionChoice()) AskRegion(ctx);
  ctx.YieldStep();
  ctx.YieldStep();
  if (ctx.StopRequested()) return EndWorker(ctx, Outcome::kStopped);
  std::int32_t latest = 0, oldest = 0, local = 0;
  if (ctx.engine.QueryVersions(latest, oldest) == 0) return EndWorker(ctx, Outcome::kVersionQueryFailed);
  ctx.YieldStep();
  if (ctx.StopRequested()) return EndWorker(ctx, Outcome::kStopped);
  if (CompareVersions(ctx, latest, oldest, local) == 1) return RunPatch(ctx);
  if (ctx.current_local_version == 0) return EndWorker(ctx, Outcome::kOldVersion);
  ctx.view.ShowControl(kProgressBar, false);
  ctx.flags.worker_running.store(false);
  StartClient(ctx);
  EndWorker(ctx, Outcome::kClientStarted);
}

}  // namespace flow
