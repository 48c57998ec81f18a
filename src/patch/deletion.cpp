// Removal of obsolete files: the server's delete list ("delete.txt", one
// install-relative path per line, a folder ending with "\") and the emptying
// of the temporary folder after a successful patch.
#include <string>

#include "patch/engine_support.h"
#include "patch/file_system.h"
#include "patch/http_downloader.h"
#include "patch/patch_paths.h"

namespace {

bool ReadLine(std::FILE* f, std::string* line) {
  line->clear();
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    if (c == '\n') return true;
    line->push_back(static_cast<char>(c));
  }
  return !line->empty();
}

}  // namespace

int CHTTPDownloader::ApplyDeleteList() {
  std::string install = patchpath::WithBackslash(InstallFolder());
  std::string list = TemporaryFolder() + "delete.txt";
  // Nothing is deleted on the word of a list the publisher did not sign.
  if (!verifier_.CheckDeleteList(list)) {
    patchfs::RemoveFile(list);
    return Unverified();
  }
  if (patchfs::File f = patchfs::Open(list, "rt")) {
    YieldStep();
    std::string line;
    while (ReadLine(f.get(), &line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Nothing outside the install folder, and never the folder itself.
      if (line.empty() || !patchpath::IsSafeRelative(line)) continue;
      if (line.back() == '\\') {
        DeleteFolderFiles(line);
        patchfs::RemoveFolder(install + line);
      } else {
        patchfs::RemoveFile(install + line);
      }
    }
  }
  patchfs::RemoveFile(list);
  return 1;
}

int CHTTPDownloader::DeleteFolderFiles(const std::string& folder) {
  std::string base = patchpath::WithBackslash(InstallFolder()) + folder;
  std::vector<std::string> files;
  for (const patchfs::FolderEntry& e : patchfs::ListFolder(base)) {
    if (!e.is_folder) files.push_back(base + e.name);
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
