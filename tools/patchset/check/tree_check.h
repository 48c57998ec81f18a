// The walk over a whole tree (or mirror) as a first-run launcher of the
// deployment fetches it: signed, the root chain, the record, the index it
// names and every version the index binds; unsigned, every list with its
// archives and the notices.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "findings.h"
#include "patch/trust/record.h"
#include "patch/trust/root.h"

namespace patchset::check {

struct TreeCheck {
  trust::Root built_in;  // root 1 of the deployment's launchers
  std::int64_t now = 0;  // seconds since 1970 UTC
  // Whether the tree is signed (has lists/latest); a mirror is held to
  // what the publisher's tree is.
  bool signed_tree = true;
  // Unsigned: the versions the tree publishes.
  std::vector<std::int32_t> versions;
};

// The record read, when the tree is signed and it could be read.
std::optional<trust::Record> CheckTree(Findings& f, const TreeCheck& c);

}  // namespace patchset::check
