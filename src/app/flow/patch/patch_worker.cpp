#include "app/flow/patch/patch_worker.h"

#include "app/flow/patch/notice_list.h"
#include "app/flow/patch/patch_sequence.h"
#include "app/flow/patch/record_step.h"
#include "app/flow/patch/version_comparison.h"
#include "app/flow/run/run_context.h"
#include "config/run_text.h"
#include "platform/message_box.h"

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

// The run's outcome: whether the client really started.
Outcome StartClient(LauncherContext& ctx) {
  bool started =
      ctx.system.StartGameClient(ctx.service, {ctx.install_folder, ctx.command_line_copy, ctx.AdminOptionsActive()});
  ctx.YieldStep();
  return started ? Outcome::kClientStarted : Outcome::kClientNotStarted;
}

// The end of a patch that replaced the running launcher: the new one goes
// on in its place (as an up-to-date start it starts the client), so that
// the client is never started by a launcher older than the client.
Outcome StartNewLauncher(LauncherContext& ctx, const std::string& program) {
  ctx.view.LogDiagnostic("starting the new launcher " + program);
  bool started = ctx.system.StartLauncher(program);
  ctx.YieldStep();
  return started ? Outcome::kLauncherRestarted : Outcome::kClientNotStarted;
}

// What a finished patch or repair starts: the new launcher when the patch
// brought one, else the client.
Outcome StartAfterPatch(LauncherContext& ctx) {
  std::string launcher = ctx.engine.ReplacedLauncher();
  return launcher.empty() ? StartClient(ctx) : StartNewLauncher(ctx, launcher);
}

// A step of the patch road: yield first, then false when it failed or a stop came.
template <typename Operation>
bool PatchStepSucceeds(LauncherContext& ctx, Operation operation) {
  ctx.YieldStep();
  return operation() != 0;
}

void RunPatch(LauncherContext& ctx, std::int32_t latest) {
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
  NoteInstalled(ctx, latest);
  // The second before the client starts belongs to the run like every
  // step: an exit question opened in it holds the start, and its Yes ends
  // the run without the client.
  ctx.system.Sleep(1000);
  ctx.YieldStep();
  if (ctx.StopRequested()) return EndWorker(ctx, Outcome::kStopped);
  ctx.flags.worker_running.store(false);
  ctx.view.ShowStatusText(0, GetRunText(20));
  EndWorker(ctx, StartAfterPatch(ctx));
}

// The files the repair put back, in the status line and, one by one, in the log.
void ReportRepair(LauncherContext& ctx) {
  std::vector<std::string> repaired = ctx.engine.RepairedFiles();
  for (const std::string& file : repaired) ctx.view.LogDiagnostic("repaired: " + file);
  ctx.view.ShowStatusText(0, repaired.empty() ? std::string(kRepairNothingText)
                                              : std::string(kRepairDoneText) + std::to_string(repaired.size()));
}

// A repair: every version's list and manifest, then only the archives of
// files that are missing or differ; no delete list (it may name nothing the
// repair has to touch) and no notes.
void RunRepair(LauncherContext& ctx, std::int32_t latest) {
  if (!ctx.engine.CanRepair()) {
    ctx.Message(kRepairNeedsSignedText, kCaptionPatch, platform::kMbIconWarning);
    return EndWorker(ctx, Outcome::kPatchFailed);
  }
  ctx.view.ShowStatusText(0, kRepairCheckingText);
  if (!PatchStepSucceeds(ctx, [&] { return ctx.engine.SetContext(); }) ||
      !PatchStepSucceeds(ctx, [&] { return ctx.engine.FetchNewestManifest(); })) {
    return EndWorker(ctx, Outcome::kPatchFailed);
  }
  PatchSequence sequence(ctx, true);
  if (sequence.Run() == 0) {
    ctx.view.ShowStatusText(0, GetRunText(21));
    return EndWorker(ctx, Outcome::kPatchFailed);
  }
  NoteInstalled(ctx, latest);
  ReportRepair(ctx);
  ctx.system.Sleep(1000);
  ctx.flags.worker_running.store(false);
  EndWorker(ctx, StartAfterPatch(ctx));
}

}  // namespace

namespace {

// The notes and the delete list: under the names the trusted record fixes
// (which never change meaning, so no cache can serve another version's),
// else the notice folder's current ones.
std::string NoticeAddress(LauncherContext& ctx, const std::string& name) {
  std::string base = ctx.engine.NoticeBase();
  return ctx.record ? ctx.record->NoticeAddress(base, name) : base + "/" + name + ".txt";
}

}  // namespace

int DeleteListStep(LauncherContext& ctx) {
  if (ctx.engine.FetchNewestManifest() == 0) return 0;
  std::string address = NoticeAddress(ctx, "delete");
  if (ctx.engine.DownloadSmallFile(address, "delete.txt") == 0) return 0;
  ctx.YieldStep();
  return ctx.engine.ApplyDeleteList();
}

int NotesStep(LauncherContext& ctx) {
  std::string address = NoticeAddress(ctx, "readme");
  if (ctx.engine.DownloadSmallFile(address, "readme.txt") == 0) return 0;
  if (ctx.engine.VerifyNotes() == 0) return 0;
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
  RecordVerdict verdict = EstablishSignedNewest(ctx, latest, oldest);
  if (verdict == RecordVerdict::kRefused) return EndWorker(ctx, Outcome::kRecordRefused);
  if (verdict == RecordVerdict::kGoOn) {
    if (ctx.repair_requested || NeedsRepair(ctx, latest)) return RunRepair(ctx, latest);
    if (CompareVersions(ctx, latest, oldest, local) == 1) return RunPatch(ctx, latest);
    if (ctx.current_local_version == 0) return EndWorker(ctx, Outcome::kOldVersion);
    NoteInstalled(ctx, local);
  }
  ctx.view.ShowControl(kProgressBar, false);
  ctx.flags.worker_running.store(false);
  ctx.engine.DeleteUnnecessaryDirectory(ctx.temporary_folder);
  EndWorker(ctx, StartClient(ctx));
}

}  // namespace flow
