// Removal of obsolete files: the server's delete list ("delete.txt", one
// install-relative path per line, a folder ending with "\") and the emptying
// of the temporary folder after a successful patch.
#include <string>

#include "patch/client_path_rule.h"
#include "patch/delete_list.h"
#include "patch/engine_support.h"
#include "patch/file_system.h"
#include "patch/http_downloader.h"
#include "patch/manifest/file_digest.h"
#include "patch/patch_paths.h"

int CHTTPDownloader::ApplyDeleteList() {
  std::string install = patchpath::WithBackslash(InstallFolder());
  std::string list = TemporaryFolder() + "delete.txt";
  // Nothing is deleted on the word of a list the publisher did not sign.
  if (!verifier_.CheckDeleteList(list)) {
    patchfs::RemoveFile(list);
    return Unverified();
  }
  std::string text;
  if (manifest::ReadSmallFile(list, kSmallFileLimit, &text)) {
    YieldStep();
    for (const deletelist::Item& item : deletelist::Read(text)) {
      if (item.folder) {
        DeleteFolderFiles(item.path);
        patchfs::RemoveFolder(install + item.path);
      } else {
        patchfs::RemoveFile(install + item.path);
      }
    }
  }
  patchfs::RemoveFile(list);
  return 1;
}

int CHTTPDownloader::DeleteFolderFiles(const std::string& folder) {
  std::string base = patchpath::WithBackslash(InstallFolder()) + folder;
  std::vector<std::string> files;
  // A folder line for "Online\" empties that folder but for the launcher's
  // trust state, which no list may remove.
  for (const patchfs::FolderEntry& e : patchfs::ListFolder(base)) {
    if (!e.is_folder && !clientpath::IsTrustStatePath(folder + e.name)) files.push_back(base + e.name);
  }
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
