// The root of trust a patch tree stands under, reached as a launcher
// reaches it: root 1 as the launchers are built with it, then
// lists/root/2, lists/root/3, ... each counting only when it steps from
// the one before. The publisher's keys are held to the newest root reached,
// so that nothing is published that launchers would refuse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "patch/trust/root.h"

namespace patchset {

// Root 1 of the launchers built with deploy/deployment.ini.
bool DeploymentRoot(trust::Root* out, std::string* error);

// The newest root of `tree` walked from `built_in`; the walk ends at the
// first version the tree lacks. A root file that does not step is refused
// with the reason: launchers refuse the whole tree while it lies there.
bool ReadTreeRoot(const std::string& tree, const trust::Root& built_in, trust::Root* newest, std::string* error);

// The same walk, every root reached kept, root 1 first and the newest last.
bool ReadTreeRoots(const std::string& tree, const trust::Root& built_in, std::vector<trust::Root>* chain,
                   std::string* error);

// "lists/root/<version>", relative to the tree.
std::string RootPath(std::uint32_t version);

// "root 2, the tree's newest root": how messages name the root keys are held to.
std::string NewestRootLabel(const trust::Root& root);

}  // namespace patchset
