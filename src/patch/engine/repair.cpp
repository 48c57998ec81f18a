// Repair: with every version's list and signed manifest in hand, the files
// that are already as the newest manifests describe them are kept, so that
// only the archives of missing or damaged files are fetched and installed.
// Files the publisher never shipped are never looked at.
#include "config/run_text.h"
#include "patch/engine/patch_engine.h"
#include "patch/manifest/file_digest.h"
#include "patch/paths/patch_paths.h"
#include "platform/file_system.h"

int CHTTPDownloader::FetchListIfPresent(const char* base, std::int32_t version) {
  const std::string name = std::to_string(version);
  const std::string from = std::string(base ? base : "");
  if (!FetchSmallFile((from + "/" + name).c_str(), name.c_str(), SmallFileNotice::kAbsentQuiet)) {
    if (small_file_absent_ && !Stopped()) {
      patchfs::RemoveFile(TemporaryFolder() + name);
      return 0;
    }
    return -1;
  }
  return FetchManifest(from, version, true) ? 1 : -1;
}

int CHTTPDownloader::KeepIntactFiles() {
  repaired_files_.clear();
  if (!verifier_.Enabled()) return 0;
  std::string install = patchpath::WithBackslash(InstallFolder());
  for (PatchFileEntry* e : result_list_) {
    YieldStep();
    if (Stopped()) return 0;
    // The version file is written anew at the end of every repair.
    if (e->IsListedOnly() || (e->state & kEntrySuperseded) || patchpath::IsClientVersionFile(e->folder, e->fileName)) continue;
    std::string relative = patchpath::FolderPart(e->folder) + e->fileName;
    Status(1, relative.c_str());
    if (verifier_.InstalledFileMatches(*e, install + relative)) {
      e->state |= kEntrySuperseded;  // nothing to do for this one
    } else {
      repaired_files_.push_back(relative);
    }
  }
  return 1;
}
