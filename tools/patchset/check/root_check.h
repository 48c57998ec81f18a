// The chain of roots a launcher of this deployment walks on its first run:
// the built-in root, then lists/root/2, lists/root/3, ... while the tree has
// them, each counting only when it steps from the one before.
#pragma once

#include "findings.h"
#include "patch/trust/root_chain.h"

namespace patchset::check {

// The chain as far as it steps; a root that does not step (or cannot be
// read) is a problem and ends the chain there, as it ends a launcher's run.
trust::RootChain CheckRootChain(Findings& f, const trust::Root& built_in);

}  // namespace patchset::check
