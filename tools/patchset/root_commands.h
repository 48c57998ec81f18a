// The publisher's side of the root of trust: a new root written with its
// roles ("root-make"), then signed by each key holder in turn
// ("root-sign"), and only then put at ROOT/lists/root/N, where launchers
// take it if a threshold of the previous root keys and of its own signed it.
#pragma once

#include <string>

namespace patchset {

// tolmark-patchset root-make ... / root-sign ...: the exit status.
int RootMake(int argc, char** argv);
int RootSign(int argc, char** argv);

// The highest root version a tree carries (lists/root/N), 1 when none.
unsigned NewestRootVersion(const std::string& tree);

}  // namespace patchset
