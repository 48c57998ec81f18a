// The patch engine: one object carries every patch step, from the version
// lists to the emptying of the temporary folder. It reaches its owner only
// through PatchHost and the network only through platform::HttpTransport.
#pragma once

#include <cstdint>
#include <atomic>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "patch/delivery/room.h"
#include "patch/engine/chunked_files/chunked_files.h"
#include "patch/engine/disk_cost.h"
#include "patch/engine/patch_entry.h"
#include "patch/engine/patch_host.h"
#include "patch/manifest/patch_verifier.h"
#include "patch/paths/delete_list.h"
#include "patch/trust/record.h"
#include "patch/trust/root.h"
#include "platform/file_system.h"
#include "platform/http_transport.h"


class ZipMemberReader;

class CHTTPDownloader {
 public:
  // Results of DownloadPatchFile.
  enum DownloadResult { kDownloadFailed = 0, kDownloadDone = 1, kDownloadReadFailed = 2, kDownloadQueryFailed = 3 };
  static constexpr std::uint32_t kTransferBufferSize = 100000;
  // Delete list, notes, version lists and manifests are read whole later;
  // none comes near this, so a larger one is refused as it arrives.
  static constexpr std::uint32_t kSmallFileLimit = 16u << 20;

  CHTTPDownloader();
  virtual ~CHTTPDownloader();
  CHTTPDownloader(const CHTTPDownloader&) = delete;
  CHTTPDownloader& operator=(const CHTTPDownloader&) = delete;

  // The room every fetch goes through; the engine keeps one of its own
  // until its owner hands it the run's (shared with the record client).
  void UseRoom(delivery::Room* room) { room_ = room ? room : own_room_.get(); }
  delivery::Room& room() { return *room_; }
  // Transfer options (agent name, receive time-out); before the first transfer.
  void SetHttpOptions(const platform::HttpOptions& options) { room_->SetOptions(options); }

  // The publisher's key (64 hexadecimal digits); empty takes patch sets
  // unsigned. Before the first step.
  void SetPublicKey(const std::string& hex) { verifier_.SetPublicKey(hex); }
  bool VerificationEnabled() const { return verifier_.Enabled(); }
  // The version record the owner trusted this run and the root it reached,
  // handed over before SetContext: the mirrors come from the record, the
  // manifests are bound to its index and checked under the root's release
  // keys. Without one (the engine alone) manifests are held to their
  // signatures.
  void SetTrustedRecord(const trust::Record& record, const trust::Root& root) { trusted_ = Trusted{record, root}; }
  void ClearTrustedRecord() { trusted_.reset(); }
  // True once a check against the manifests refused something this run.
  bool VerificationFailed() const { return verification_failed_; }
  // True once the player was told the drive is full this run: the failed
  // step's own message would only add a code to that.
  bool DiskFullTold() const { return disk_full_told_; }
  // The newest version's manifest, fetched before the delete list and the
  // notes so that both can be checked against it.
  int FetchNewestManifest(const char* base, std::int32_t newest);
  // The parsed rows of `version` against its manifest's rows.
  int BindManifestRows(std::int32_t version, const std::vector<std::unique_ptr<PatchFileEntry>>& entries);
  int VerifyNotes();

  // Repair (needs a signed patch set): after the result list, keeps out
  // every file already as its manifest row describes it (size first, then
  // SHA-256); the rest is what the repair fetches and installs.
  int KeepIntactFiles();
  // The list of one version for a repair, which also asks for versions
  // that may have none (the oldest is often the base install): 1 fetched
  // and verified, 0 the server has none, -1 failed (message shown).
  int FetchListIfPresent(const char* base, std::int32_t version);
  const std::vector<std::string>& repaired_files() const { return repaired_files_; }

  // Version lists.
  int DownLoadPatchFileListInfo(const char* base, const std::vector<std::int32_t>& versions);
  int ParseVersionInfoText(std::vector<std::unique_ptr<PatchFileEntry>>* entries, const char* path);
  // The same from an open stream (left open), for the fuzz target.
  int ReadVersionList(std::vector<std::unique_ptr<PatchFileEntry>>* entries, std::FILE* file);

  // Choice of the needed files.
  int CompareNecessaryFileList(VersionFileLists* lists, const char* base);
  int MakeResultList_NecessaryFile(VersionFileLists* lists);
  int FindNecessaryDownloadFile();
  // Before any download: room on the client's drive for the archives and
  // the files they hold (sizes from the manifests, else the measured ones).
  int CheckFreeSpace();

  // Transfers.
  int SetContext(PatchHost* owner);
  int OpenUrl(const char* address);
  void CloseInternetHandles(int slot = 0);
  int DownloadSmallFile(const char* address, const char* name);
  // Up to kMaxTransferSlots transfers at once, each on a slot of the room
  // (a connection and a buffer) that it holds for the whole transfer.
  static constexpr int kMaxTransferSlots = delivery::Room::kMaxSlots;
  void SetTransferSlots(int slots) { room_->SetSlots(slots); }
  // The download step begins: the ledger plans every file of the download list.
  void BeginDelivery();
  // One archive of the download list, from whichever mirror serves it,
  // on a slot of its own; any thread may call it.
  int DownloadPatchFile(const char* address, const char* name, PatchFileEntry* entry);
  // How often the caller calls DownloadPatchFile for `address` before the
  // archive has failed for good: once when mirrors serve it (one call asks
  // them all), three times when a server alone does.
  static constexpr int kSingleServerAttempts = 3;
  int ArchiveAttempts(const std::string& address) const;
  static std::int32_t ComputeFileDigest(const std::string& path);
  static void ForceDeleteFile(const std::string& path);

  // Extraction and installation.
  int UncompressDownloadFile();
  // Extracts one downloaded entry at once, without progress reports and
  // without a message: the way a parallel download unpacks each archive
  // behind its transfer. 1 done (or nothing to do), 0 failed: the entry is
  // left unextracted, and UncompressDownloadFile tries it again and says
  // why in its turn, as it does when the archives are unpacked after the last.
  int ExtractEntry(PatchFileEntry* entry);
  int ExtractArchive(const std::string& path, const std::string& folder, bool report = true,
                     PatchFileEntry* entry = nullptr);
  int ExtractCurrentMember(void* archive, const std::string& folder, bool report = true,
                           PatchFileEntry* entry = nullptr);
  int InstallExtractedFiles();
  int CopyVersion();
  // The launcher this run put in place of the running one (the launcher's
  // own file, or its successor waiting beside it), to be started instead of
  // the client; empty when the patch left the launcher alone.
  const std::string& ReplacedLauncher() const { return replaced_launcher_; }

  // The installed version (the version file's) and where its list and
  // manifest lie: a patch plans its chunks from that version's trusted
  // manifest instead of reading the client. 0 (a repair) trusts no file to
  // be what its version says.
  void KnowInstalled(std::int32_t version, const std::string& list_base) {
    installed_version_ = version;
    list_base_ = list_base;
  }

  // Deletion. The delete list is taken (checked against the newest
  // manifest, refused unsigned) before the downloads, and its files are
  // removed only once the patch's files are installed, before the version
  // file: until then they are sources for the files the patch builds, so a
  // renamed or moved file costs nothing. A run killed in between leaves the
  // old version file, and the next run takes and applies the list again.
  int TakeDeleteList();
  // Client paths of the files the taken list removes.
  std::vector<std::string> LeavingFiles() const;
  // Removes what the taken list names, but for the files this patch installs.
  int DeleteListedFiles();
  // Takes and applies the list at once.
  int ApplyDeleteList();
  int DeleteFolderFiles(const std::string& folder, const std::set<std::string>& kept = {});
  void DeleteUnnecessaryDirectory(const std::string& folder);

  const std::vector<PatchFileEntry*>& result_list() const { return result_list_; }
  const std::vector<PatchFileEntry*>& download_list() const { return download_list_; }
  const PatchFileEntry* version_file_entry() const { return version_file_entry_; }

 private:
  void RefuseLargeSmallFile(const char* name, int slot = 0, bool quiet = false);
  // kLoud shows every failure's message; kAbsentQuiet fails an error page
  // without one (the caller says what the file's absence means); kSilent
  // shows nothing (a fetch ahead of time that its step repeats when it failed).
  enum class SmallFileNotice { kLoud, kAbsentQuiet, kSilent };
  // `accept` checks the stored file (its path): a file it refuses came from
  // a mirror that serves something else, and the next mirror is asked.
  using Accept = std::function<bool(const std::string& path)>;
  int FetchSmallFile(const char* address, const char* name, SmallFileNotice notice, const Accept& accept = {});
  // Tells the failure of a small file the way each kind has always been told.
  void TellSmallFailure(const delivery::Room::Small& got, const char* name, SmallFileNotice notice);
  // The version lists (and manifests) of `versions` fetched on every slot at
  // once; the names of the files that arrived whole.
  std::set<std::string> FetchListsAhead(const std::string& base, const std::vector<std::int32_t>& versions);
  // Runs job(k) for every k below `count` on the room's slots at once,
  // taking no new job after a stop; returns how many jobs were taken.
  std::size_t RunOnSlots(std::size_t count, const std::function<void(std::size_t)>& job);
  // The manifest of `version` as the trusted index binds it, from the
  // temporary folder or the one kept beside the client.
  bool HeldManifest(std::int32_t version, std::string* text);
  // The version whose manifest a delta to `version`'s starts from: the
  // highest below it accepted this run, else the installed one; 0 if none.
  std::int32_t ManifestBaseFor(std::int32_t version) const;
  // 1 when "<version>.manifest" in the temporary folder is built from the
  // held manifest of `from` by a delta the mirrors serve and is the bound
  // one; 0 to fetch it whole.
  int FetchManifestDelta(const std::string& base, std::int32_t version, std::int32_t from);
  // After the version file is in: keeps the installed version's manifest
  // and indexes for the next patch.
  void KeepKnownMetadata();
  // `fetched`: the manifest file is in the temporary folder already.
  int FetchManifest(const std::string& base, std::int32_t version, bool with_list, bool fetched = false);
  int FetchVersionIndex(const std::string& base);
  // `fetched`: the list is in the temporary folder already (fetched ahead).
  int FetchList(const std::string& base, std::int32_t version, bool fetched);

  int Unverified();
  bool CheckArchiveDigest(const PatchFileEntry& entry, const manifest::FileDigest& got);
  bool VerifyExtractedFiles();
  // Both are where the owner may hold the engine (its question is open).
  bool Stopped() const;
  void YieldStep() const;
  void Status(int field, const char* text);
  // The ledger's figures to the owner, after a file's transfer moved on.
  void Delivered(const PatchFileEntry* entry, std::uint64_t position);
  void DeliveredWhole(const PatchFileEntry* entry);
  std::string InstallFolder() const;
  std::string TemporaryFolder() const;
  // The transport and buffer of slot `slot` of the room, held by the caller.
  platform::HttpTransport& Transport(int slot = 0);
  // `limit`: the ceiling of the body when the address is no signed archive.
  int OpenAddress(const char* address, bool head_only, int slot = 0, bool quiet = false, std::int64_t limit = -1);
  char* TransferBuffer(int slot = 0);
  int ExtractOne(PatchFileEntry* entry, bool report);

  // Helpers of the steps, one job each.
  void MeasureArchive(PatchFileEntry& entry, const char* base, std::int32_t version, std::int32_t row);
  void MeasureOnEverySlot(const VersionFileLists& lists, const char* base);
  static std::string ArchiveAddressOf(const PatchFileEntry& entry, const char* base);
  std::uint64_t MeasureAddress(const std::string& address, int slot = 0);
  int ReadVersionRows(class TableReader& reader, std::vector<std::unique_ptr<PatchFileEntry>>* entries);
  std::string MakeWorkFolders(const char* folder);
  int ReceiveBody(int slot, const PatchFileEntry* entry, std::FILE* out, class ArchiveHasher* hasher, std::int64_t done,
                  std::int64_t* received);
  // A download that cannot be written (unwritable_transfer.cpp): the
  // player is told, the drive named when it is full.
  void TellWriteFailure(std::uint64_t bytes);
  // A small file that cannot be written: its transfer ends unread and the
  // part written goes; 0, the fetch's result.
  int RefuseUnwritable(const std::string& path, std::uint64_t bytes, int slot, bool quiet);
  // `kept_header`: the header size of a part resumed, 0 for a new file.
  patchfs::File OpenTransferFile(const std::string& transfer, std::int64_t kept_header, std::int32_t version,
                                 std::int64_t length, class ArchiveHasher* hasher);
  static void WriteHeaderLength(const std::string& transfer, std::int64_t header_size, std::int64_t length);
  // `from_transfer`: the transfer file holds the whole archive.
  bool ReuseFinishedArchive(const std::string& archive, const std::string& transfer, bool from_transfer,
                            PatchFileEntry* entry);
  // Sets the ceiling of the next request on `slot`: what is left past
  // `offset` of an archive of a signed manifest, else `limit` (-1: none).
  void LimitBody(const std::string& address, std::int64_t offset, std::int64_t limit, int slot);
  using OpenRequest = std::function<platform::HttpTransport::OpenResult(platform::HttpTransport&, const std::string&)>;
  // Opens `address`, or on a failed open or an error page the same path on
  // the next mirror of the trusted record; the last failure shows its message.
  int OpenWith(const char* address, const OpenRequest& open, int slot, bool quiet, std::int64_t offset,
               std::int64_t limit);
  // Opens `address` alone (one mirror), quietly: the archive transfer's own
  // walk. `wanted`: the address under the file base, which names its ceiling.
  platform::HttpTransport::OpenResult OpenOneMirror(const std::string& address, const OpenRequest& open, int slot,
                                                    const std::string& wanted, std::int64_t offset);
  int OpenOnce(const std::string& address, const OpenRequest& open, int slot, bool quiet);
  // One mirror's try at an archive. `last`: no mirror is left to try, so
  // its failure is told; before that every failure is quiet.
  static constexpr int kTryNextMirror = -1;
  int DownloadFromMirror(const std::string& url, const std::string& wanted, const char* name, PatchFileEntry* entry,
                         int slot, bool last);
  int FinishArchive(const std::string& transfer, const std::string& archive, PatchFileEntry* entry,
                    class ArchiveHasher* hasher, bool last);
  // Files built from chunks (chunked_files/chunked_download.cpp).
  int PlanChunkedFiles();
  // Waits for the plan begun by PlanChunkedFiles, if any: 0 when it was
  // stopped. Any thread may wait; the plan is read-only once made.
  int AwaitChunkPlan();
  // 1 built and verified (the entry counts as extracted), 0 fetch the
  // archive instead, -1 stopped, or failed for good with its message shown
  // (the output in the temporary folder could not be written).
  int BuildChunkedFile(PatchFileEntry* entry);
  // The same from a binary delta of the signed manifest whose base the
  // client holds at the file's own path: 1 built and verified, 0 take
  // another way (no such delta, the delta or its result refused), -1
  // stopped, or failed for good with its message shown.
  int BuildFromDelta(PatchFileEntry* entry);
  bool FetchDelta(const manifest::DeltaBinding& d, const std::string& path);
  const manifest::DeltaBinding* HeldBase(const PatchFileEntry& entry, const std::vector<manifest::DeltaBinding>& deltas,
                                         std::string* base_path);
  std::vector<std::string> BaseCandidates(const PatchFileEntry& entry, const std::vector<std::string>& leaving);
  bool DeltaLikely(const PatchFileEntry& entry, const std::vector<std::string>& leaving);
  // What the free-space check counts for a file, and for the download list.
  diskcost::FileWay WayOf(const PatchFileEntry& e, bool planned);
  std::uint64_t SpaceNeeded(std::uint64_t cluster, bool planned);
  int StopForOutput(const PatchFileEntry& entry, const ChunkedFiles::Job& job, const std::string& why);
  std::vector<std::string> FileBases();
  // The installed version's manifest, when a trusted index names it; its
  // absence only means the client is read as before.
  std::optional<manifest::Manifest> InstalledManifest();
  bool InstallEntry(const PatchFileEntry& entry, bool by_copy = false);
  std::string ExtractedPath(const PatchFileEntry& entry) const;
  std::string InstalledPath(const PatchFileEntry& entry) const;
  bool FlushExtractedFiles();
  bool TargetsReplaceable();
  void NoteLauncherReplaced(const std::string& launcher, const std::string& successor);
  int CopyMemberData(ZipMemberReader& reader, std::FILE* file, const std::string& output, const std::string& member,
                     std::uint64_t size, bool report, PatchFileEntry* entry);

  PatchHost* owner_ = nullptr;
  std::unique_ptr<delivery::Room> own_room_ = std::make_unique<delivery::Room>();
  delivery::Room* room_ = own_room_.get();
  std::mutex verify_mutex_;  // the verifier's refusal text, written from any slot
  std::vector<PatchFileEntry*> result_list_;
  std::vector<PatchFileEntry*> download_list_;
  std::unordered_map<std::string, std::uint64_t> measured_;  // archive address -> size, per comparison
  // Archive address -> size by its signed manifest: no transfer of it may
  // bring more (filled with measured_, read by every slot afterwards).
  std::unordered_map<std::string, std::uint64_t> ceilings_;
  ChunkedFiles chunked_;
  std::shared_future<int> chunk_plan_;
  std::string file_base_;  // of the last comparison: where archives and chunk stores lie
  PatchFileEntry* version_file_entry_ = nullptr;
  PatchVerifier verifier_;
  // The record trusted this run and the root it was checked under, handed
  // over together; empty while there is none.
  struct Trusted {
    trust::Record record;
    trust::Root root;
  };
  std::optional<Trusted> trusted_;
  std::atomic<bool> verification_failed_{false};
  bool small_file_absent_ = false;
  bool small_file_refused_ = false;  // every mirror's copy failed its check
  bool disk_full_told_ = false;
  std::string replaced_launcher_;
  std::int32_t installed_version_ = 0;
  std::string list_base_;
  std::vector<deletelist::Item> leaving_;  // the taken delete list, not yet applied
  // The downloads the chunk plan covers: those a delta builds are left out.
  std::vector<PatchFileEntry*> plan_list_;
  std::vector<std::string> leaving_files_;  // LeavingFiles() as the patch's plan found them
  std::set<std::string> installed_folders_;  // of this installation's moves
  std::vector<std::string> repaired_files_;  // the last small file was answered with an error page
};

// Caption of the engine's message boxes.
inline constexpr char kPatchCaption[] = "Tolmark(Brelinvar) Patch";
