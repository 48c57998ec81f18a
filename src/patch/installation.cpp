// Installation of the extracted files into the client folder; the client's
// version file goes in last, so an interrupted patch is done again next run.
#include <unordered_map>
#include <vector>

#include "config/run_text.h"
#include "patch/engine_support.h"
#include "patch/file_system.h"
#include "patch/http_downloader.h"
#include "patch/patch_paths.h"
#include "platform/durable_file.h"

namespace {

bool IsVersionFile(const PatchFileEntry& e) { return patchpath::IsClientVersionFile(e.folder, e.fileName); }

bool IsInstalledByStep(const PatchFileEntry& e) {
  return !e.IsListedOnly() && !(e.state & kEntrySuperseded) && (e.state & kEntryExtractedBit) && !IsVersionFile(e);
}

std::string FileKey(const PatchFileEntry& e) { return patchpath::ToLowerAnsi(std::string(e.folder) + e.fileName); }

// Rows of one version may name one file twice; both are installed, in
// order, from the one extracted file (which holds the last row's content).
// Every row but the last of such a file is installed by a copy, so that
// the extracted file is still there for the rows after it.
std::vector<bool> RowsInstalledByCopy(const std::vector<PatchFileEntry*>& rows) {
  std::unordered_map<std::string, std::size_t> last;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (IsInstalledByStep(*rows[i])) last[FileKey(*rows[i])] = i;
  std::vector<bool> by_copy(rows.size(), false);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (IsInstalledByStep(*rows[i])) by_copy[i] = last[FileKey(*rows[i])] != i;
  return by_copy;
}

}  // namespace

int CHTTPDownloader::InstallExtractedFiles() {
  if (!VerifyExtractedFiles()) return 0;
  const int count = static_cast<int>(result_list_.size());
  const std::vector<bool> by_copy = RowsInstalledByCopy(result_list_);
  for (int index = 0; index < count; ++index) {
    PatchFileEntry* e = result_list_[static_cast<std::size_t>(index)];
    YieldStep();  // lets the window redraw between files
    Status(0, GetRunText(53));
    if (owner_) owner_->ShowFileProgress(e->fileName, index + 1, count);
    if (e->IsListedOnly() || (e->state & kEntrySuperseded)) continue;
    if (IsVersionFile(*e)) {
      version_file_entry_ = e;
      continue;
    }
    if ((e->state & kEntryExtractedBit) && !InstallEntry(*e, by_copy[static_cast<std::size_t>(index)])) return 0;
  }
  Status(0, GetRunText(20));
  return 1;
}

// Moves one extracted file over the installed one, creating its folders.
// The temporary folder lies inside the client folder, so the move is one
// rename: a kill leaves the old file or the new one, and no byte is copied.
// `by_copy` copies instead (through a file beside the target, replaced in
// one step), leaving the extracted file for a later row of the same file.
// A read-only target gets its attributes cleared and one more try; false
// when the file did not get in, so that no step reports an install it did not make.
bool CHTTPDownloader::InstallEntry(const PatchFileEntry& e, bool by_copy) {
  YieldStep();
  std::string part = patchpath::FolderPart(e.folder);
  if (!patchpath::IsSafeFolder(e.folder) || !patchpath::IsSafeRelative(part + e.fileName)) return false;
  std::string install = patchpath::WithBackslash(InstallFolder());
  std::string temp = patchpath::WithBackslash(TemporaryFolder());
  for (size_t i = 0; i < part.size(); ++i) {
    if (part[i] == '\\') patchfs::CreateFolder(install + part.substr(0, i));
  }
  std::string from = temp + part + e.fileName;
  std::string to = install + part + e.fileName;
  if (by_copy) {
    if (platform::CopyFileDurably(from, to)) return true;
    patchfs::ClearAttributes(to);
    return platform::CopyFileDurably(from, to);
  }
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
