// The version query and the patch engine's steps as the flow drives them.
// engine_port.cpp implements it over CHTTPDownloader and the version query;
// tests script the results. Every operation that fails shows its own
// message before it returns 0, as the engine does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace flow {

struct DownloadItem {
  std::string folder;        // as listed, with backslashes
  std::string archive_name;  // as listed
  std::string file_name;     // the file the archive holds, as listed
};

class PatchEnginePort {
 public:
  virtual ~PatchEnginePort() = default;

  // The version query: 1 with the newest and the oldest server version,
  // 0 after a failure (message shown) or a stop.
  virtual int QueryVersions(std::int32_t& latest, std::int32_t& oldest) = 0;
  // The patch information record of the last query.
  virtual std::string NoticeBase() = 0;
  virtual std::string FileListBase() = 0;
  virtual std::string FileBase() = 0;
  virtual std::vector<std::int32_t> ServerVersions() = 0;  // at most 100, oldest first

  // Attaches the engine to the window (the install and temporary folders).
  virtual int SetContext() = 0;
  // The newest version's signed manifest, before the delete list and the
  // notes are taken; 1 at once where the deployment has no key.
  virtual int FetchNewestManifest() { return 1; }
  // The notes just fetched against that manifest.
  virtual int VerifyNotes() { return 1; }
  // True once a refusal of the manifests' checks has shown its message.
  virtual bool VerificationFailed() { return false; }
  // The engine told the player the drive is full (its step says no more).
  virtual bool DiskFullTold() { return false; }
  // Repair needs signed patch sets: false where the deployment has no key.
  virtual bool CanRepair() { return false; }
  // After the result list: keeps out the files that are intact already.
  virtual int KeepIntactFiles() { return 1; }
  // 1 the list of `version` fetched (and verified), 0 the server has none, -1 failed.
  virtual int FetchListIfPresent(const std::string& base, std::int32_t version) { (void)base, (void)version; return -1; }
  // What the last repair found missing or damaged (client-relative paths).
  virtual std::vector<std::string> RepairedFiles() { return {}; }
  virtual int DownloadSmallFile(const std::string& address, const std::string& name) = 0;
  // Checks the delete list just fetched and takes it; its files stay until
  // DeleteListedFiles, after the installation and before the version file.
  virtual int ApplyDeleteList() = 0;
  virtual int DeleteListedFiles() { return 1; }
  virtual int DownLoadPatchFileListInfo(const std::string& base, const std::vector<std::int32_t>& versions) = 0;
  // Parses the temporary folder's list of `version` into a new version file list.
  virtual int ParseVersionInfoText(std::int32_t version) = 0;
  virtual int CompareNecessaryFileList(const std::string& file_base) = 0;
  virtual int MakeResultList_NecessaryFile() = 0;
  virtual int FindNecessaryDownloadFile() = 0;
  virtual std::vector<DownloadItem> DownloadList() = 0;
  // Room on the drive for the download list (message shown when there is none).
  virtual int CheckFreeSpace() { return 1; }
  // 1 done, 0 failed for good, 2 a read failed, 3 a query for data failed.
  // Any thread may call it: each transfer holds a slot of the engine's own.
  virtual int DownloadPatchFile(const std::string& address, const std::string& name, std::size_t index) = 0;
  // How many calls an archive gets before it has failed for good: three for
  // a server alone, one where a call asks every mirror in turn.
  virtual int ArchiveAttempts(const std::string& address) {
    (void)address;
    return 3;
  }
  // The download step begins: the progress figures count from here.
  virtual void BeginDelivery() {}
  // Unpacks the archive of download item `index` right after its transfer:
  // 1 done, 0 failed. Nothing is shown: a failure is left to the extraction
  // step, which tries that archive again and reports it in its turn.
  virtual int ExtractDownloaded(std::size_t index) { (void)index; return 1; }
  virtual int UncompressDownloadFile() = 0;
  virtual int InstallExtractedFiles() = 0;
  virtual int CopyVersion() = 0;
  // After the version file: the new launcher the patch installed in place of
  // the running one, to be started instead of the client; empty when none.
  virtual std::string ReplacedLauncher() { return std::string(); }
  virtual void DeleteUnnecessaryDirectory(const std::string& folder) = 0;
  // Frees the version file lists with their entries.
  virtual void ReleaseLists() = 0;
};

}  // namespace flow
