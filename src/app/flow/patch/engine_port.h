// The flow's patch steps over the real engine (CHTTPDownloader) and the
// version query. It is also the engine's host: folders, the stop flag and
// the status panel come from the launcher's context and view.
#pragma once

#include "app/flow/ports/patch_engine_port.h"
#include "patch/engine/patch_engine.h"
#include "patch/engine/patch_entry.h"
#include "patch/engine/patch_host.h"

namespace flow {

class LauncherContext;

class EnginePort : public PatchEnginePort, public PatchHost {
 public:
  EnginePort();
  EnginePort(const EnginePort&) = delete;
  EnginePort& operator=(const EnginePort&) = delete;

  // The context whose folders, flags, view and program name the engine
  // uses; before any step.
  void Bind(LauncherContext& ctx);

  // PatchEnginePort
  int QueryVersions(std::int32_t& latest, std::int32_t& oldest) override;
  std::string NoticeBase() override;
  std::string FileListBase() override;
  std::string FileBase() override;
  std::vector<std::int32_t> ServerVersions() override;
  int SetContext() override;
  int FetchNewestManifest() override;
  int VerifyNotes() override;
  bool VerificationFailed() override;
  bool DiskFullTold() override;
  bool CanRepair() override;
  int KeepIntactFiles() override;
  int CheckFreeSpace() override;
  int FetchListIfPresent(const std::string& base, std::int32_t version) override;
  std::vector<std::string> RepairedFiles() override;
  int DownloadSmallFile(const std::string& address, const std::string& name) override;
  int ApplyDeleteList() override;
  int DeleteListedFiles() override;
  int DownLoadPatchFileListInfo(const std::string& base, const std::vector<std::int32_t>& versions) override;
  int ParseVersionInfoText(std::int32_t version) override;
  int CompareNecessaryFileList(const std::string& file_base) override;
  int MakeResultList_NecessaryFile() override;
  int FindNecessaryDownloadFile() override;
  std::vector<DownloadItem> DownloadList() override;
  int DownloadPatchFile(const std::string& address, const std::string& name, std::size_t index) override;
  int ArchiveAttempts(const std::string& address) override;
  void BeginDelivery() override;
  int ExtractDownloaded(std::size_t index) override;
  int UncompressDownloadFile() override;
  int InstallExtractedFiles() override;
  int CopyVersion() override;
  std::string ReplacedLauncher() override;
  void DeleteUnnecessaryDirectory(const std::string& folder) override;
  void ReleaseLists() override;

  // PatchHost
  std::string InstallFolder() const override;
  std::string TemporaryFolder() const override;
  bool StopRequested() const override;
  void WaitWhileHeld() const override;
  void ShowStatusText(int field, const char* text) override;
  void ShowFileProgress(const char* name, std::int64_t done, std::int64_t total) override;
  void ShowDelivery(const delivery::Snapshot& progress) override;
  std::uint64_t AddTotalDownloadBytes(std::uint64_t bytes) override;
  void LogDiagnostic(const std::string& text) override;

  // Tests of unsigned patch sets run without the deployment's key.
  void SetPublicKey(const std::string& hex) { engine_.SetPublicKey(hex); }

 private:
  LauncherContext* ctx_ = nullptr;
  CHTTPDownloader engine_;
  VersionFileLists lists_;
};

}  // namespace flow
