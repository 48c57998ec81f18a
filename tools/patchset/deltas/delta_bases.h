// The copies of each installed file that players of the tree's recent
// versions hold, as the manifests tell: the bases a binary delta can start
// from, each with the archive it was installed from (where the publisher
// reads its bytes back) and the chunk index the version bound it to.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "patch/manifest/manifest.h"
#include "tree_history.h"

namespace patchset {

struct DeltaBase {
  int version = 0;              // the newest of the recent versions that holds this copy
  manifest::FileDigest file;    // the installed file
  std::string archive_path;     // under the tree: "files/data/a.dat.v101.zip"
  std::optional<manifest::ChunkBinding> chunks;  // the index that version bound it to
};

// By installed path (list bytes, "\" separated): the copies at each of the
// last `versions` versions the tree publishes, newest first, one per
// distinct digest. A version without a manifest ends the walk (an unsigned
// tree has no bases).
bool ReadDeltaBases(const std::string& tree, const TreeHistory& history, int versions,
                    std::map<std::string, std::vector<DeltaBase>>* out, std::string* error);

}  // namespace patchset
