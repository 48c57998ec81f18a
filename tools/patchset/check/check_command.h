// tolmark-patchset check --tree DIR [--mirror BASE]... [--deep]: the tree
// (and each mirror) verified as a first-run launcher of this deployment
// would verify it, one line per problem, then a summary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "patch/trust/root.h"

namespace patchset {

struct CheckOptions {
  std::string tree;
  std::vector<std::string> mirrors;  // --mirror, in order
  bool deep = false;                 // hash a mirror's archives and packs too
  trust::Root built_in;              // root 1 of the deployment's launchers
  std::int64_t now = 0;
};

// Every problem found, a line each, then the summary line; true when none.
bool RunCheck(const CheckOptions& o, std::string* out);

// The command line: 0 clean, 1 a problem found, 2 the arguments are off.
int CheckCommand(int argc, char** argv);

}  // namespace patchset
