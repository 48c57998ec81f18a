#include "app/flow/patch/engine_port.h"

#include <algorithm>

#include "app/flow/patch/transfer_order.h"
#include "app/flow/run/run_context.h"
#include "deployment.h"
#include "patch/version_server_client/patch_information.h"
#include "patch/version_server_client/version_query.h"

namespace flow {

EnginePort::EnginePort() { engine_.SetPublicKey(deployment::kSigningPublicKey); }

// The engine's requests name the program (the agent name) as the system
// knows it: the program file's base name.
void EnginePort::Bind(LauncherContext& ctx) {
  ctx_ = &ctx;
  platform::HttpOptions options;
  std::string name = ctx.system.ApplicationName();
  if (!name.empty()) options.agent = name;
  // One room for the run: the record client's fetches teach the engine's
  // which mirrors failed, and one pace holds them all.
  engine_.UseRoom(&ctx.delivery);
  engine_.SetHttpOptions(options);
}

int EnginePort::QueryVersions(std::int32_t& latest, std::int32_t& oldest) {
  LauncherContext& ctx = *ctx_;
  VersionQueryRequest request;
  request.server_address = &ctx.service.version_server_address;
  request.admin_options_active = ctx.AdminOptionsActive();
  request.vsip = ctx.config.Vsip();
  request.svsip = ctx.config.Svsip();
  request.show_status = [&ctx](const std::string& text) { ctx.view.ShowStatusText(0, text); };
  request.show_message = [&ctx](const std::string& text, const std::string& caption, unsigned flags) {
    return ctx.Message(text, caption, flags);
  };
  request.stop_requested = [&ctx] { return ctx.StopRequested(); };
  request.yield = [&ctx] { ctx.YieldStep(); };
  request.when_unreachable = [&ctx](std::int32_t& newest, std::int32_t& first) {
    return ctx.record && ctx.record->StandInForServer(ctx, newest, first) != 0;
  };
  return QueryVersionServer(request, latest, oldest);
}

std::string EnginePort::NoticeBase() { return PatchInformationRecord().NoticeBase(); }
std::string EnginePort::FileListBase() { return PatchInformationRecord().FileListBase(); }
std::string EnginePort::FileBase() { return PatchInformationRecord().FileBase(); }
std::vector<std::int32_t> EnginePort::ServerVersions() { return PatchInformationRecord().ServerVersions(); }

// The record the run trusts (none without the publisher's key, or before
// one is taken) goes to the engine with every new context.
int EnginePort::SetContext() {
  engine_.SetTransferSlots(ctx_->transfer_slots);
  trust::Record record;
  trust::Root root;
  if (ctx_->record && ctx_->record->Trusted(&record, &root))
    engine_.SetTrustedRecord(record, root);
  else
    engine_.ClearTrustedRecord();
  return engine_.SetContext(this);
}

int EnginePort::FetchNewestManifest() {
  std::vector<std::int32_t> versions = ServerVersions();
  if (versions.empty()) return 1;
  // Manifests come as deltas from the installed version's where the client holds it.
  engine_.KnowInstalled(ctx_->current_local_version, FileListBase());
  return engine_.FetchNewestManifest(FileListBase().c_str(), *std::max_element(versions.begin(), versions.end()));
}

int EnginePort::VerifyNotes() { return engine_.VerifyNotes(); }
bool EnginePort::VerificationFailed() { return engine_.VerificationFailed(); }
bool EnginePort::DiskFullTold() { return engine_.DiskFullTold(); }
bool EnginePort::CanRepair() { return engine_.VerificationEnabled(); }
int EnginePort::KeepIntactFiles() { return engine_.KeepIntactFiles(); }
int EnginePort::CheckFreeSpace() { return engine_.CheckFreeSpace(); }
int EnginePort::FetchListIfPresent(const std::string& base, std::int32_t version) {
  engine_.KnowInstalled(0, std::string());  // a repair reads what it mends
  return engine_.FetchListIfPresent(base.c_str(), version);
}
std::vector<std::string> EnginePort::RepairedFiles() { return engine_.repaired_files(); }

int EnginePort::DownloadSmallFile(const std::string& address, const std::string& name) {
  return engine_.DownloadSmallFile(address.c_str(), name.c_str());
}

// The list is checked and taken before the downloads; its files go once
// the patch is installed (DeleteListedFiles).
int EnginePort::ApplyDeleteList() { return engine_.TakeDeleteList(); }
int EnginePort::DeleteListedFiles() { return engine_.DeleteListedFiles(); }

// A patch starts from the version the version file names: its manifest
// describes the client's files without reading them.
int EnginePort::DownLoadPatchFileListInfo(const std::string& base, const std::vector<std::int32_t>& versions) {
  engine_.KnowInstalled(ctx_->current_local_version, base);
  return engine_.DownLoadPatchFileListInfo(base.c_str(), versions);
}

int EnginePort::ParseVersionInfoText(std::int32_t version) {
  auto list = std::make_unique<VersionFileList>();
  list->version = version;
  std::string path = ctx_->temporary_folder + std::to_string(version);
  // A list that fails to parse is dropped with whatever rows it had.
  if (engine_.ParseVersionInfoText(&list->entries, path.c_str()) == 0) return 0;
  if (engine_.BindManifestRows(version, list->entries) == 0) return 0;
  lists_.push_back(std::move(list));
  return 1;
}

int EnginePort::CompareNecessaryFileList(const std::string& file_base) {
  return engine_.CompareNecessaryFileList(&lists_, file_base.c_str());
}

int EnginePort::MakeResultList_NecessaryFile() { return engine_.MakeResultList_NecessaryFile(&lists_); }
int EnginePort::FindNecessaryDownloadFile() { return engine_.FindNecessaryDownloadFile(); }

std::vector<DownloadItem> EnginePort::DownloadList() {
  std::vector<DownloadItem> items;
  for (const PatchFileEntry* e : engine_.download_list()) items.push_back({e->folder, e->archiveName, e->fileName});
  return items;
}

int EnginePort::DownloadPatchFile(const std::string& address, const std::string& name, std::size_t index) {
  const auto& list = engine_.download_list();
  if (index >= list.size()) return 0;
  return engine_.DownloadPatchFile(address.c_str(), name.c_str(), list[index]);
}

int EnginePort::ArchiveAttempts(const std::string& address) { return engine_.ArchiveAttempts(address); }
void EnginePort::BeginDelivery() { engine_.BeginDelivery(); }

int EnginePort::ExtractDownloaded(std::size_t index) {
  const auto& list = engine_.download_list();
  return index < list.size() ? engine_.ExtractEntry(list[index]) : 0;
}

int EnginePort::UncompressDownloadFile() { return engine_.UncompressDownloadFile(); }
int EnginePort::InstallExtractedFiles() { return engine_.InstallExtractedFiles(); }
int EnginePort::CopyVersion() { return engine_.CopyVersion(); }
std::string EnginePort::ReplacedLauncher() { return engine_.ReplacedLauncher(); }
void EnginePort::DeleteUnnecessaryDirectory(const std::string& folder) { engine_.DeleteUnnecessaryDirectory(folder); }

// The engine's lists only point into these records, and nothing patches
// after the clean-up that frees them.
void EnginePort::ReleaseLists() { lists_.clear(); }

std::string EnginePort::InstallFolder() const { return ctx_->install_folder; }
std::string EnginePort::TemporaryFolder() const { return ctx_->temporary_folder; }
// A parallel transfer also ends when an archive before its own failed for good.
bool EnginePort::StopRequested() const { return ctx_->StopRequested() || CurrentTransferAbandoned(); }
void EnginePort::WaitWhileHeld() const { ctx_->gate.Pass(); }
void EnginePort::ShowStatusText(int field, const char* text) { ctx_->view.ShowStatusText(field, text ? text : ""); }
void EnginePort::ShowFileProgress(const char* name, std::int64_t done, std::int64_t total) {
  ctx_->ReportFileProgress(name ? name : "", done, total);
}
void EnginePort::ShowDelivery(const delivery::Snapshot& progress) { ctx_->ReportDelivery(progress); }
std::uint64_t EnginePort::AddTotalDownloadBytes(std::uint64_t bytes) { return ctx_->view.AddTotalDownloadBytes(bytes); }
void EnginePort::LogDiagnostic(const std::string& text) { ctx_->view.LogDiagnostic(text); }

}  // namespace flow
