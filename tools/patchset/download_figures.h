// What players of each earlier version would download once a version is
// published, by the launcher's rules: the rows of every newer list, a later
// row of the same file superseding the earlier ones, listed-only rows not
// fetched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client_path.h"
#include "published_version.h"
#include "tree_history.h"

namespace patchset {

struct DownloadFigure {
  int from_version = 0;
  int archives = 0;
  std::uint64_t bytes = 0;
};

// One figure for every version the tree publishes below the new one, and for
// the client the first of them patches (or, in an empty tree, the previous).
std::vector<DownloadFigure> DownloadFigures(const std::string& tree, const TreeHistory& history,
                                            const PublishedVersion& next, const CodePage& cp);

}  // namespace patchset
