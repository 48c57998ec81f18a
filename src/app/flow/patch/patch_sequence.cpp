#include "app/flow/patch/patch_sequence.h"

#include <functional>

#include "app/flow/patch/parallel_downloads.h"
#include "app/flow/run/run_context.h"
#include "config/run_text.h"
#include "patch/paths/patch_paths.h"
#include "platform/message_box.h"

namespace flow {
namespace {

struct Step {
  std::function<int()> operation;
  std::string failure_text;  // empty: the step shows its own message
  bool fails_on_stop = true;
};

}  // namespace

std::string ArchiveAddress(const std::string& file_base, const std::string& folder, const std::string& lower_name) {
  return file_base + patchpath::ToSlashes(folder) + lower_name;
}

int PatchSequence::Run() {
  PatchEnginePort& engine = ctx_.engine;
  const std::vector<Step> steps = {
      {[this] { return CreatePatchList(); }, "Error CreatePatchList()"},
      {[&] { return repair_ ? FetchRepairLists() : engine.DownLoadPatchFileListInfo(engine.FileListBase(), needed_versions_); },
       "Error DownLoadPatchFileListInfo()"},
      {[this] { return ParseVersionLists(); }, "Error ParseVersionInfoText()"},
      {[&] { return engine.CompareNecessaryFileList(engine.FileBase()); }, "Error CompareNecessaryFileList()"},
      {[&] { return engine.MakeResultList_NecessaryFile(); }, "Error MakeResultList_NecessaryFile()"},
      {[&] { return repair_ ? engine.KeepIntactFiles() : 1; }, "Error KeepIntactFiles()"},
      {[&] { return engine.FindNecessaryDownloadFile(); }, "Error FindNecessaryDownloadFile()"},
      {[&] { return engine.CheckFreeSpace(); }, ""},
      {[this] { return DownloadStep(); }, ""},
      {[this] {
         ctx_.view.ShowStatusText(0, GetRunText(22));
         return 1;
       },
       "", false},
      {[&] { return engine.UncompressDownloadFile(); }, "Error UncompressDownloadFile()"},
      {[&] { return engine.InstallExtractedFiles(); }, GetRunText(58)},
      // The files the delete list names were sources until the patch was in
      // place; the version file comes after them, so a run killed before
      // they are gone leaves a patch the next run makes again.
      {[&] { return engine.DeleteListedFiles(); }, ""},
      {[&] { return engine.CopyVersion(); }, "Error CopyVersion()"},
      // Its own result does not matter: a folder left half empty does no harm.
      {[&] {
         engine.DeleteUnnecessaryDirectory(ctx_.temporary_folder);
         return 1;
       },
       "Error DeleteUnnecessaryDirectory()"},
  };
  for (const Step& step : steps) {
    ctx_.YieldStep();
    int result = step.operation();
    if (result != 0 && !(step.fails_on_stop && ctx_.StopRequested())) continue;
    // A refusal of the signed manifests, or a full drive, has said all the player needs.
    if (!step.failure_text.empty() && !ctx_.engine.VerificationFailed() && !ctx_.engine.DiskFullTold())
      Fail(step.failure_text);
    return 0;
  }
  ctx_.YieldStep();
  return 1;
}

int PatchSequence::CreatePatchList() {
  needed_versions_.clear();
  auto local = static_cast<std::uint32_t>(ctx_.current_local_version);
  for (std::int32_t version : ctx_.engine.ServerVersions()) {
    if (repair_ || static_cast<std::uint32_t>(version) > local) needed_versions_.push_back(version);
    ctx_.YieldStep();
    if (ctx_.StopRequested()) return 0;
  }
  return 1;
}

// Every server version's list that exists; the versions without one are
// left out of the rest of the repair.
int PatchSequence::FetchRepairLists() {
  std::vector<std::int32_t> present;
  for (std::int32_t version : needed_versions_) {
    ctx_.YieldStep();
    int result = ctx_.engine.FetchListIfPresent(ctx_.engine.FileListBase(), version);
    if (result < 0 || ctx_.StopRequested()) return 0;
    if (result == 1) present.push_back(version);
  }
  needed_versions_ = present;
  return present.empty() ? 0 : 1;
}

int PatchSequence::ParseVersionLists() {
  for (std::int32_t version : needed_versions_) {
    if (ctx_.engine.ParseVersionInfoText(version) == 0) return 0;
  }
  return 1;
}

int PatchSequence::DownloadStep() {
  std::uint32_t start_tick = ctx_.system.TickCount();
  ctx_.view.ShowStatusText(0, GetRunText(16));
  std::vector<DownloadItem> items = ctx_.engine.DownloadList();
  ctx_.view.StartDownloadCounters(static_cast<std::int32_t>(items.size()), start_tick);
  ctx_.engine.BeginDelivery();
  std::string file_base = ctx_.engine.FileBase();
  if (ctx_.transfer_slots > 1) {
    if (ParallelDownloads(ctx_, items, file_base, ctx_.transfer_slots).Run() == 0) return 0;
  } else {
    for (std::size_t i = 0; i < items.size(); ++i) {
      std::string name = patchpath::ToLowerAnsi(items[i].archive_name);
      if (DownloadWithAttempts(ctx_, ArchiveAddress(file_base, items[i].folder, name), name, i) == 0)
        return 0;
    }
  }
  ctx_.YieldStep();
  return ctx_.StopRequested() ? 0 : 1;
}

void PatchSequence::Fail(const std::string& message) {
  ctx_.Message(message, kCaptionPatchStep, platform::kMbIconError);
}

}  // namespace flow
