// A small model of what the launcher does to a client folder with a patch
// tree, written apart from the tool so that the tool's trees are checked
// against the launcher's rules rather than against the tool's own idea:
//   1. the delete list is applied (files; a line ending with "\" empties
//      that folder and removes it);
//   2. every row of every list newer than the client's version is measured:
//      its archive must exist on the server;
//   3. a row is superseded by any row of the same file (folder + name, ASCII
//      letters lowered, double-byte characters kept) in a later list;
//      rows of kinds 3 and 4 are neither downloaded nor installed;
//   4. the others are downloaded (digest checked), unpacked (exactly one
//      member, named as the row's file) and installed in list order,
//      creating folders; the client's version file "vsn.dat" goes in last.
// The client folder is modelled as Windows keeps it: names compared without
// regard to letter case, a file and a folder never sharing a name.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace model {

// Install-relative UTF-8 paths with "/"; content by path.
using Files = std::map<std::string, std::string>;

class WindowsFolder {
 public:
  void Put(const std::string& path, const std::string& content);  // creating folders; for set-up
  bool DeleteFile(const std::string& path);
  bool CreateFolder(const std::string& path);
  bool RemoveFolderIfEmpty(const std::string& path);
  std::vector<std::string> FilesIn(const std::string& folder) const;  // directly inside
  bool CopyFile(const std::string& path, const std::string& content);
  // Content by folded path, for comparing end states.
  std::map<std::string, std::string> ByFold() const;

 private:
  struct File {
    std::string name, content;
  };
  std::map<std::string, File> files_;  // fold -> file
  std::set<std::string> folders_;      // folds
};

struct Run {
  bool ok = false;
  std::string failure;  // what the launcher would have stopped at
  std::vector<std::string> downloaded;  // archive addresses below files/
};

// Patches `client` (at `client_version`) with the tree: every list in
// lists/ newer than the client's version. `code_page` gives the lists' names.
Run PatchClient(const std::string& tree, int client_version, unsigned code_page, WindowsFolder* client);

}  // namespace model
