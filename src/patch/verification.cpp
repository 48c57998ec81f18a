// The engine's steps that hold a patch set to the publisher's signed
// manifests ("<version>.manifest" beside each version list). Every refusal
// shows one message and leaves the reason with the owner's log.
#include <cstdio>

#include "patch/engine_support.h"
#include "patch/file_system.h"
#include "patch/http_downloader.h"
#include "patch/patch_paths.h"
#include "patch/trust/run_record.h"

int CHTTPDownloader::Unverified() {
  std::string why;
  {
    std::lock_guard<std::mutex> lock(verify_mutex_);
    why = verifier_.failure();
  }
  // Parallel transfers refused together are put in order by the owner's
  // box path, which shows only the first archive's refusal.
  verification_failed_.store(true);
  if (owner_) owner_->LogDiagnostic("patch verification failed: " + why);
  engine::ShowError(engine::kUnverifiedText);
  return 0;
}

// Called from every transfer slot; the verifier's refusal text is the one
// thing a check writes.
bool CHTTPDownloader::CheckArchiveDigest(const PatchFileEntry& entry, const manifest::FileDigest& got) {
  std::lock_guard<std::mutex> lock(verify_mutex_);
  return verifier_.CheckArchiveDigest(entry, got);
}

int CHTTPDownloader::FetchManifest(const std::string& base, std::int32_t version, bool with_list, bool fetched) {
  const std::string name = std::to_string(version);
  const std::string temp = TemporaryFolder();
  if (with_list && verifier_.HasManifest(version))
    return verifier_.CheckList(version, temp + name) ? 1 : Unverified();
  if (!fetched) patchfs::RemoveFile(temp + name + ".manifest");
  if (!fetched && !FetchSmallFile((base + "/" + name + ".manifest").c_str(), (name + ".manifest").c_str(),
                                  SmallFileNotice::kAbsentQuiet)) {
    // A manifest the server does not have is refused like a bad one; a
    // broken connection has shown its own message.
    if (Stopped() || !small_file_absent_) return 0;
  }
  // The newest version's manifest is the one the trusted version record
  // names: another signed manifest of that version is not taken for it.
  trust::Root root;
  if (trust::RunRoot(&root)) verifier_.UseReleaseKeys(root.release.keys, root.release.threshold);
  trust::Record record;
  if (trust::RunRecord(&record) && record.newest == version &&
      !verifier_.CheckManifestFile(version, temp + name + ".manifest", record.newest_manifest))
    return Unverified();
  if (!verifier_.AcceptManifest(version, temp + name + ".manifest", with_list ? temp + name : std::string()))
    return Unverified();
  return 1;
}

int CHTTPDownloader::FetchNewestManifest(const char* base, std::int32_t newest) {
  if (!verifier_.Enabled()) return 1;
  patchfs::CreateFolder(TemporaryFolder());
  return FetchManifest(base ? base : "", newest, false);
}

int CHTTPDownloader::BindManifestRows(std::int32_t version,
                                      const std::vector<std::unique_ptr<PatchFileEntry>>& entries) {
  return verifier_.BindRows(version, entries) ? 1 : Unverified();
}

int CHTTPDownloader::VerifyNotes() {
  return verifier_.CheckNotes(TemporaryFolder() + "readme.txt") ? 1 : Unverified();
}

// Every file about to be installed, the version file included, is checked
// before the first one is copied: a refusal leaves the client as it was.
bool CHTTPDownloader::VerifyExtractedFiles() {
  if (!verifier_.Enabled()) return true;
  std::string temp = patchpath::WithBackslash(TemporaryFolder());
  for (PatchFileEntry* e : result_list_) {
    YieldStep();
    if (e->IsListedOnly() || (e->state & kEntrySuperseded) || !(e->state & kEntryExtractedBit)) continue;
    bool good = e->extractedHashed ? verifier_.CheckInstalledDigest(*e, e->ExtractedDigest())
                                   : verifier_.CheckInstalledFile(*e, temp + patchpath::FolderPart(e->folder) + e->fileName);
    if (!good) {
      Unverified();
      return false;
    }
  }
  return true;
}
