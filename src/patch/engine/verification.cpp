// The engine's steps that hold a patch set to the publisher's signed
// manifests ("<version>.manifest" beside each version list). Every refusal
// shows one message and leaves the reason with the owner's log.
#include <cstdio>

#include "patch/engine/error_boxes.h"
#include "patch/engine/patch_engine.h"
#include "patch/paths/patch_paths.h"
#include "patch/trust/version_index.h"
#include "platform/file_system.h"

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

// The index the trusted record binds, once a run, before the first
// manifest: from then on only the manifests it names count. A run without
// a trusted record (the engine alone) holds manifests to their signatures.
int CHTTPDownloader::FetchVersionIndex(const std::string& base) {
  if (!verifier_.Enabled() || verifier_.HasBindings() || !trusted_) return 1;
  const trust::Record& record = trusted_->record;
  const trust::Root& root = trusted_->root;
  const std::string name = trust::IndexName(record.index.sha256);
  const std::string path = TemporaryFolder() + "index";
  patchfs::RemoveFile(path);
  // A mirror whose index is not the one the record binds is passed over.
  auto accept = [&](const std::string& got) {
    return verifier_.AcceptIndex(got, record.index, record.versions, root.release.keys, root.release.threshold);
  };
  int fetched = FetchSmallFile((base + "/" + name).c_str(), "index", SmallFileNotice::kAbsentQuiet, accept);
  patchfs::RemoveFile(path);
  if (fetched) return 1;
  if (Stopped()) return 0;
  return small_file_refused_ || small_file_absent_ ? Unverified() : 0;
}

// The manifest first, held to its signature (or the index's binding) as
// it arrives; then, when `with_list`, the list held to the manifest. So a
// mirror that serves a bad copy of either is passed over for that file.
int CHTTPDownloader::FetchManifest(const std::string& base, std::int32_t version, bool with_list, bool fetched) {
  const std::string name = std::to_string(version);
  const std::string temp = TemporaryFolder();
  if (!FetchVersionIndex(base)) return 0;
  if (!verifier_.HasManifest(version)) {
    if (trusted_) verifier_.UseReleaseKeys(trusted_->root.release.keys, trusted_->root.release.threshold);
    auto accept = [&](const std::string& path) { return verifier_.AcceptManifest(version, path, std::string()); };
    const std::string path = temp + name + ".manifest";
    if (fetched && accept(path)) {
      // taken from the copy fetched ahead
    } else if (FetchManifestDelta(base, version, ManifestBaseFor(version)) && accept(path)) {
      // built from a manifest the client holds
    } else if (!FetchSmallFile((base + "/" + name + ".manifest").c_str(), (name + ".manifest").c_str(),
                               SmallFileNotice::kAbsentQuiet, accept)) {
      // A manifest no mirror has is refused like a bad one; a broken
      // connection has shown its own message.
      if (Stopped()) return 0;
      return small_file_refused_ || small_file_absent_ ? Unverified() : 0;
    }
  }
  return with_list ? FetchList(base, version, true) : 1;
}

// The list of `version`, unless fetched ahead and whole; held to its
// manifest when the patch set is signed.
int CHTTPDownloader::FetchList(const std::string& base, std::int32_t version, bool fetched) {
  const std::string name = std::to_string(version);
  const std::string path = TemporaryFolder() + name;
  Accept accept;
  if (verifier_.Enabled()) accept = [this, version](const std::string& got) { return verifier_.CheckList(version, got); };
  if (fetched && (!accept || accept(path))) return 1;
  if (FetchSmallFile((base + "/" + name).c_str(), name.c_str(), SmallFileNotice::kLoud, accept)) return 1;
  return !Stopped() && small_file_refused_ ? Unverified() : 0;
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
    bool good = e->extractedHashed ? verifier_.CheckInstalledDigest(*e, e->extracted)
                                   : verifier_.CheckInstalledFile(*e, temp + patchpath::FolderPart(e->folder) + e->fileName);
    if (!good) {
      Unverified();
      return false;
    }
  }
  return true;
}
