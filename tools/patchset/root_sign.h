// tolmark-patchset root-sign: one holder's signature added to root N.
// Root N counts only with a threshold of root N-1's root keys and of its
// own, so a key that is neither's is refused (its signature would count
// for nothing), and each signing reports how far each threshold is met.
// Root N-1 is the launchers' built-in root for root 2; from root 3 on it
// is the file given with --previous (ROOT/lists/root/N-1).
#pragma once

#include <string>

#include "patch/trust/root.h"

namespace patchset {

struct RootSignOptions {
  std::string file;      // root N, signed in place
  std::string sign_key;  // the holder's secret key file
  std::string previous;  // root N-1's file; "" for root 2
  trust::Root built_in;  // root 1 of the launchers
};

// 1 with the count of signatures in `report`; 0 with `error`, the file unchanged.
int SignRoot(const RootSignOptions& o, std::string* report, std::string* error);

// The command line: the exit status.
int RootSignCommand(int argc, char** argv);

}  // namespace patchset
