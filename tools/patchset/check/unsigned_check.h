// A tree published without a key (no lists/latest): every version list,
// every archive it names (present, and with the digest its row gives it:
// the launcher's one check of an archive there), and the delete list and
// the notes launchers fetch.
#pragma once

#include <cstdint>
#include <vector>

#include "findings.h"

namespace patchset::check {

// `versions`: the lists the tree publishes (a mirror is held to the tree's).
void CheckUnsignedTree(Findings& f, const std::vector<std::int32_t>& versions);

}  // namespace patchset::check
