// Removal of obsolete files: the server's delete list ("delete.txt", one
// install-relative path per line, a folder ending with "\") and the emptying
// of the temporary folder after a successful patch.
#include <set>
#include <string>
#include <vector>

#include "patch/engine/patch_engine.h"
#include "patch/manifest/file_digest.h"
#include "patch/paths/client_path_rule.h"
#include "patch/paths/delete_list.h"
#include "patch/paths/patch_paths.h"
#include "platform/file_system.h"

int CHTTPDownloader::TakeDeleteList() {
  leaving_.clear();
  std::string list = TemporaryFolder() + "delete.txt";
  // Nothing is deleted on the word of a list the publisher did not sign.
  if (!verifier_.CheckDeleteList(list)) {
    patchfs::RemoveFile(list);
    return Unverified();
  }
  std::string text;
  if (manifest::ReadSmallFile(list, kSmallFileLimit, &text)) {
    YieldStep();
    leaving_ = deletelist::Read(text);
  }
  patchfs::RemoveFile(list);
  return 1;
}

namespace {

// The client paths of the files the folder holds that a list may remove:
// a folder line for "Online\" empties that folder but for the launcher's
// trust state, which no list may remove.
std::vector<std::string> FolderFiles(const std::string& install, const std::string& folder) {
  std::vector<std::string> files;
  for (const patchfs::FolderEntry& e : patchfs::ListFolder(install + folder))
    if (!e.is_folder && !clientpath::IsTrustStatePath(folder + e.name)) files.push_back(folder + e.name);
  return files;
}

}  // namespace

std::vector<std::string> CHTTPDownloader::LeavingFiles() const {
  const std::string install = patchpath::WithBackslash(InstallFolder());
  std::vector<std::string> files;
  for (const deletelist::Item& item : leaving_) {
    if (!item.folder) {
      files.push_back(item.path);
      continue;
    }
    for (std::string& file : FolderFiles(install, item.path)) files.push_back(std::move(file));
  }
  return files;
}

// The list is applied after the installation: a file it names that this
// patch installs is the patch's now (the list removed the old one before
// the new one came, as it always did), and so is a folder that holds one.
int CHTTPDownloader::DeleteListedFiles() {
  std::set<std::string> installed;
  for (const PatchFileEntry* e : result_list_)
    if (!e->IsListedOnly()) installed.insert(patchpath::ToLowerAnsi(patchpath::FolderPart(e->folder) + e->fileName));
  const std::string install = patchpath::WithBackslash(InstallFolder());
  const std::vector<deletelist::Item> items = std::move(leaving_);
  leaving_.clear();
  for (const deletelist::Item& item : items) {
    YieldStep();
    if (item.folder) {
      DeleteFolderFiles(item.path, installed);
      patchfs::RemoveFolder(install + item.path);
    } else if (!installed.count(patchpath::ToLowerAnsi(item.path))) {
      patchfs::RemoveFile(install + item.path);
    }
  }
  return 1;
}

int CHTTPDownloader::ApplyDeleteList() { return TakeDeleteList() ? DeleteListedFiles() : 0; }

int CHTTPDownloader::DeleteFolderFiles(const std::string& folder, const std::set<std::string>& kept) {
  const std::string install = patchpath::WithBackslash(InstallFolder());
  std::vector<std::string> files;
  for (const std::string& file : FolderFiles(install, folder))
    if (!kept.count(patchpath::ToLowerAnsi(file))) files.push_back(install + file);
  if (files.empty()) return 0;
  for (const std::string& path : files) {
    YieldStep();
    patchfs::RemoveFile(path);
  }
  return 1;
}

void CHTTPDownloader::DeleteUnnecessaryDirectory(const std::string& folder) {
  std::string p = patchpath::WithBackslash(folder);
  std::vector<patchfs::FolderEntry> entries = patchfs::ListFolder(p);
  YieldStep();
  for (const patchfs::FolderEntry& e : entries) {
    if (e.is_folder) {
      DeleteUnnecessaryDirectory(p + e.name + "\\");
      patchfs::RemoveFolder(p + e.name);
    } else {
      ForceDeleteFile(p + e.name);
    }
  }
}
