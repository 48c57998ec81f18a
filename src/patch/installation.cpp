// Installation of the extracted files into the client folder; the client's
// version file goes in last, so an interrupted patch is done again next run.
#include "config/run_text.h"
#include "patch/engine_support.h"
#include "patch/file_system.h"
#include "patch/http_downloader.h"
#include "patch/patch_paths.h"
#include "platform/durable_file.h"

namespace {

bool IsVersionFile(const PatchFileEntry& e) { return patchpath::IsClientVersionFile(e.folder, e.fileName); }

}  // namespace

int CHTTPDownloader::InstallExtractedFiles() {
  if (!VerifyExtractedFiles()) return 0;
  const int count = static_cast<int>(result_list_.size());
  int index = 0;
  for (PatchFileEntry* e : result_list_) {
    ++index;
    engine::Yield();  // lets the window redraw between files
    Status(0, GetRunText(53));
    if (owner_) owner_->ShowFileProgress(e->fileName, index, count);
    if (e->IsListedOnly() || (e->state & kEntrySuperseded)) continue;
    if (IsVersionFile(*e)) {
      version_file_entry_ = e;
      continue;
    }
    if ((e->state & kEntryExtractedBit) && !InstallEntry(*e)) return 0;
  }
  Status(0, GetRunText(20));
  return 1;
}

// Moves one extracted file over the installed one, creating its folders.
// The temporary folder lies inside the client folder, so the move is one
// rename: a kill leaves the old file or the new one, and no byte is copied.
// A read-only target gets its attributes cleared and one more try; false
// when the file did not get in, so that no step reports an install it did not make.
bool CHTTPDownloader::InstallEntry(const PatchFileEntry& e) {
  engine::Yield();
  if (!patchpath::IsSafeFolder(e.folder) || !patchpath::IsSafeRelative(e.fileName)) return false;
  std::string install = patchpath::WithBackslash(InstallFolder());
  std::string temp = patchpath::WithBackslash(TemporaryFolder());
  std::string part = patchpath::FolderPart(e.folder);
  for (size_t i = 0; i < part.size(); ++i) {
    if (part[i] == '\\') patchfs::CreateFolder(install + part.substr(0, i));
  }
  std::string from = temp + part + e.fileName;
  std::string to = install + part + e.fileName;
  platform::ReplaceResult r = platform::MoveFileOver(from, to);
  if (r == platform::ReplaceResult::kAccessDenied) {
    patchfs::ClearAttributes(to);
    return platform::MoveFileOver(from, to) == platform::ReplaceResult::kOk;
  }
  return r == platform::ReplaceResult::kOk;
}

int CHTTPDownloader::CopyVersion() {
  if (!version_file_entry_ || !IsVersionFile(*version_file_entry_)) return 0;
  // An old version file left in place makes the next run patch again; a
  // failure here must not let the client start as if it were current.
  return InstallEntry(*version_file_entry_) ? 1 : 0;
}
