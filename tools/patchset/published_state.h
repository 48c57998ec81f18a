// What players of a tree's newest version hold, as the tree tells it: the
// installed files a launcher ends up with after every list up to the
// newest (a later row of a file supersedes the earlier ones, a listed-only
// row and the newest delete list take it away). A signed tree tells each
// file's size and SHA-256 (every manifest lists the rows of its version
// with the installed file's digest); an unsigned tree tells the names only.
// --previous is held to it, and a signed publication without --previous
// takes it as the client players have.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "client_files.h"
#include "patch/manifest/manifest.h"
#include "tree_history.h"

namespace patchset {

struct InstalledFile {
  std::string install_path;  // list bytes, "Online\vsn.dat"
  std::string utf8;          // "Online/vsn.dat"
  bool has_digest = false;   // false in an unsigned tree
  manifest::FileDigest digest;
};

struct PublishedState {
  int newest = 0;        // 0: the tree publishes nothing yet
  bool digests = false;  // every version has its manifest
  std::map<std::string, InstalledFile> files;  // by FoldName of the UTF-8 path
  // What the tree shipped and took away again (listed-only rows, the delete
  // list): files by fold, and folder lines' folds ending with "/". A file
  // of --previous the tree never named may come from the players' first
  // install; one named here is one players no longer have.
  std::set<std::string> gone_files, gone_folders;
};

// False with `error` when a manifest of the tree cannot be read.
bool ReadPublishedState(const std::string& tree, const TreeHistory& history, const CodePage& cp,
                        PublishedState* out, std::string* error);

// False with a message naming the first file in which `previous` (the
// --previous folder) differs from the state: "--previous does not hold
// version 103, the tree's newest: world.pak differs (...)": a file the
// newest installs that it lacks or holds otherwise, or one it holds that
// the tree took away. Online/vsn.dat is left aside: every version lists it
// anew.
bool CheckPrevious(const std::vector<ClientFile>& previous, const PublishedState& state, std::string* error);

// The state as the earlier client: files known by their digests alone.
std::vector<ClientFile> StateFiles(const PublishedState& state, const CodePage& cp);

}  // namespace patchset
