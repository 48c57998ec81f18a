// Installation of the extracted files into the client folder; the client's
// version file goes in last, so an interrupted patch is done again next run.
// Before the first file goes in, every one is on the disk and every file it
// replaces can be replaced, so that neither a power cut nor a program
// holding a file leaves a client half new under either version file.
#include <chrono>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "config/run_text.h"
#include "patch/engine/patch_engine.h"
#include "patch/install/flush_pass.h"
#include "patch/install/in_use_install.h"
#include "patch/install/pending_launcher.h"
#include "patch/install/replace_check.h"
#include "patch/paths/patch_paths.h"
#include "platform/durable_file.h"
#include "platform/file_in_use.h"
#include "platform/file_system.h"
#include "platform/flush_file.h"
#include "platform/own_program.h"

namespace {

bool IsVersionFile(const PatchFileEntry& e) { return patchpath::IsClientVersionFile(e.folder, e.fileName); }

// Every file the patch installs; the version file goes in last, on its own.
bool IsInstalled(const PatchFileEntry& e) {
  return !e.IsListedOnly() && !(e.state & kEntrySuperseded) && (e.state & kEntryExtractedBit);
}

bool IsInstalledByStep(const PatchFileEntry& e) { return IsInstalled(e) && !IsVersionFile(e); }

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

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string CHTTPDownloader::ExtractedPath(const PatchFileEntry& e) const {
  return patchpath::WithBackslash(TemporaryFolder()) + patchpath::FolderPart(e.folder) + e.fileName;
}

std::string CHTTPDownloader::InstalledPath(const PatchFileEntry& e) const {
  return patchpath::WithBackslash(InstallFolder()) + patchpath::FolderPart(e.folder) + e.fileName;
}

// Every file about to be moved in (unpacked or built from chunks, in this
// run or an earlier one) is on the disk before the first move.
bool CHTTPDownloader::FlushExtractedFiles() {
  std::vector<std::string> files;
  std::set<std::string> seen;  // a file two rows install is flushed once
  for (const PatchFileEntry* e : result_list_)
    if (IsInstalled(*e) && seen.insert(FileKey(*e)).second) files.push_back(ExtractedPath(*e));
  std::string failed;
  if (install::FlushFiles(files, &failed)) return true;
  if (owner_) owner_->LogDiagnostic("cannot put " + failed + " on the disk");
  return false;
}

// Nothing is replaced until everything can be: a file held open by another
// program is waited for a little, then the installation stops before its
// first file, with the client whole at its old version.
bool CHTTPDownloader::TargetsReplaceable() {
  std::vector<std::string> targets;
  for (const PatchFileEntry* e : result_list_)
    if (IsInstalled(*e)) targets.push_back(InstalledPath(*e));
  install::HeldWait wait;
  wait.sleep = [this](unsigned ms) {
    for (unsigned waited = 0; waited < ms && !Stopped(); waited += 50) {
      YieldStep();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  };
  wait.stop = [this] { return Stopped(); };
  std::string held = install::FirstHeldTarget(targets, wait);
  if (held.empty()) return !Stopped();
  if (owner_) {
    std::string by = platform::ProgramsHolding(held);
    owner_->LogDiagnostic("cannot replace " + held + ": " + (by.empty() ? "another program holds it" : "held by " + by));
  }
  return false;
}

int CHTTPDownloader::InstallExtractedFiles() {
  replaced_launcher_.clear();
  installed_folders_.clear();
  if (!VerifyExtractedFiles()) return 0;
  if (!FlushExtractedFiles() || !TargetsReplaceable()) return 0;
  const int count = static_cast<int>(result_list_.size());
  const std::vector<bool> by_copy = RowsInstalledByCopy(result_list_);
  for (int index = 0; index < count; ++index) {
    PatchFileEntry* e = result_list_[static_cast<std::size_t>(index)];
    YieldStep();
    Status(0, GetRunText(53));
    if (owner_) owner_->ShowFileProgress(e->fileName, index + 1, count);
    if (e->IsListedOnly() || (e->state & kEntrySuperseded)) continue;
    if (IsVersionFile(*e)) {
      version_file_entry_ = e;
      continue;
    }
    if ((e->state & kEntryExtractedBit) && !InstallEntry(*e, by_copy[static_cast<std::size_t>(index)])) return 0;
  }
  // The names the moves made must last before the version file says so.
  for (const std::string& folder : installed_folders_)
    if (!platform::FlushFolder(folder)) return 0;
  Status(0, GetRunText(20));
  return 1;
}

// Moves one extracted file over the installed one, creating its folders.
// The temporary folder lies inside the client folder, so the move is one
// rename: a kill leaves the old file or the new one, and no byte is copied.
// `by_copy` copies instead (through a file beside the target, replaced in
// one step), leaving the extracted file for a later row of the same file.
// A read-only target gets its attributes cleared and one more try; a target
// a program runs from is installed around it (install/in_use_install.h).
// False when the file did not get in, so that no step reports an install it did not make.
bool CHTTPDownloader::InstallEntry(const PatchFileEntry& e, bool by_copy) {
  YieldStep();
  std::string part = patchpath::FolderPart(e.folder);
  if (!patchpath::IsSafeFolder(e.folder) || !patchpath::IsSafeRelative(part + e.fileName)) return false;
  std::string install = patchpath::WithBackslash(InstallFolder());
  for (size_t i = 0; i < part.size(); ++i) {
    if (part[i] == '\\') patchfs::CreateFolder(install + part.substr(0, i));
  }
  const std::string from = ExtractedPath(e);
  const std::string to = InstalledPath(e);
  installed_folders_.insert(FolderOf(to));
  if (by_copy) {
    if (platform::CopyFileDurably(from, to)) return true;
    patchfs::ClearAttributes(to);
    return platform::CopyFileDurably(from, to);
  }
  const bool is_launcher = platform::IsRunningProgram(to);
  platform::ReplaceResult r = platform::MoveFileOver(from, to);
  if (r == platform::ReplaceResult::kAccessDenied) {
    patchfs::ClearAttributes(to);
    r = platform::MoveFileOver(from, to);
  }
  if (r == platform::ReplaceResult::kOk) {
    if (is_launcher) NoteLauncherReplaced(to, to);
    return true;
  }
  if (r != platform::ReplaceResult::kAccessDenied) return false;
  const std::string aside = patchpath::WithBackslash(TemporaryFolder()) + "aside\\";
  switch (install::InstallOverInUse(from, to, is_launcher, aside)) {
    case install::InUseResult::kInstalled:
      return true;
    case install::InUseResult::kPendingLauncher:
      NoteLauncherReplaced(to, install::PendingLauncherPath(to));
      return true;
    case install::InUseResult::kFailed:
      break;
  }
  return false;
}

// The new launcher is started instead of the client once the version file
// is in. A successor an earlier run left waiting is stale once the new
// launcher took the launcher's own name.
void CHTTPDownloader::NoteLauncherReplaced(const std::string& launcher, const std::string& successor) {
  replaced_launcher_ = successor;
  if (successor == launcher) ForceDeleteFile(install::PendingLauncherPath(launcher));
  if (owner_) owner_->LogDiagnostic("the launcher itself was patched: " + successor + " starts next");
}

int CHTTPDownloader::CopyVersion() {
  if (!version_file_entry_ || !IsVersionFile(*version_file_entry_)) return 0;
  // An old version file left in place makes the next run patch again; a
  // failure here must not let the client start as if it were current.
  if (!InstallEntry(*version_file_entry_)) return 0;
  if (!platform::FlushFolder(FolderOf(InstalledPath(*version_file_entry_)))) return 0;
  KeepKnownMetadata();
  return 1;
}
