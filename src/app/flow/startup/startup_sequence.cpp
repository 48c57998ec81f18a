#include "app/flow/startup/startup_sequence.h"

#include <cstdlib>
#include <ctime>

#include "app/flow/patch/download_limit.h"
#include "app/flow/patch/record_step.h"
#include "app/flow/patch/version_comparison.h"
#include "app/flow/run/run_context.h"
#include "app/flow/startup/service_settings.h"
#include "app/flow/startup/settings_loader.h"
#include "app/flow/startup/working_folder.h"
#include "config/run_text.h"
#include "platform/message_box.h"

namespace flow {
namespace {

void Fail(LauncherContext& ctx, Outcome outcome) {
  ctx.SetOutcome(outcome);
  ctx.Close();
}

void EnterWorkingFolder(LauncherContext& ctx) {
  ctx.YieldStep();
  std::string folder = WorkingFolderFromProgramPath(ctx.system.ProgramPath());
  // When the rule gives no folder the current directory stays as it was.
  if (!folder.empty()) ctx.system.SetCurrentFolder(folder);
}

// Steps up to the settings and the service; false when the startup ends there.
bool PrepareSettings(LauncherContext& ctx) {
  if (!ctx.view.PrepareSkin()) {
    ctx.Message("Memory DC creation failure.", kCaptionPatch, platform::kMbIconError);
    return false;
  }
  // The launch ticket's filler bytes come from this generator.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  EnterWorkingFolder(ctx);
  // Before the first fetch: the version record's and the patch's alike.
  ApplyDownloadLimit(ctx);
  ctx.config.CreateStore();
  if (LoadSettingsFiles(ctx) == 0) return false;
  ctx.admin_options_result = RunAdminOptionCheck(ctx);
  return ApplyServiceSettings(ctx) != 0;
}

void EnterNoticeMode(LauncherContext& ctx) {
  ctx.view.ShowControl(kPartnerButton, false);
  ctx.view.ShowControl(kNoticeList, false);
  ctx.view.ShowNoticePage(GetRunText(35));
}

void StartClientNow(LauncherContext& ctx) {
  ctx.view.ShowStatusText(0, GetRunText(61));
  ctx.view.ShowControl(kRunButton, true);
  ctx.view.EnableControl(kExitButton, true);
  ctx.view.EnableControl(kRunButton, true);
  // Archives an interrupted run left behind are of no use to a current client.
  ctx.engine.DeleteUnnecessaryDirectory(ctx.temporary_folder);
  bool started =
      ctx.system.StartGameClient(ctx.service, {ctx.install_folder, ctx.command_line_copy, ctx.AdminOptionsActive()});
  ctx.YieldStep();
  ctx.SetOutcome(started ? Outcome::kClientStarted : Outcome::kClientNotStarted);
  ctx.Close();
}

}  // namespace

void RunStartupSequence(LauncherContext& ctx, const std::function<void()>& start_worker) {
  ctx.admin_options_result = 0;
  ctx.service = SelectedService{};
  ctx.current_local_version = 0;
  if (!PrepareSettings(ctx)) return Fail(ctx, Outcome::kStartupFailed);
  ctx.YieldStep();
  ctx.view.LayoutButtons(ctx.service);
  if (ctx.service.HasRegionChoice() && ctx.service.server_group != 0) return EnterNoticeMode(ctx);
  ctx.view.FillStatusPatches();
  ctx.YieldStep();
  std::int32_t latest = 0, oldest = 0, local = 0;
  if (ctx.engine.QueryVersions(latest, oldest) == 0) return Fail(ctx, Outcome::kVersionQueryFailed);
  ctx.YieldStep();
  switch (EstablishSignedNewest(ctx, latest, oldest)) {
    case RecordVerdict::kRefused:
      return Fail(ctx, Outcome::kRecordRefused);
    case RecordVerdict::kPlayInstalled:
      return StartClientNow(ctx);
    case RecordVerdict::kGoOn:
      break;
  }
  bool repair = ctx.repair_requested || NeedsRepair(ctx, latest);
  if (!repair) CompareVersions(ctx, latest, oldest, local);
  if (!repair && local == latest) {
    NoteInstalled(ctx, local);
    return StartClientNow(ctx);
  }
  ctx.YieldStep();
  ctx.engine.SetContext();
  ctx.YieldStep();
  start_worker();
}

}  // namespace flow
