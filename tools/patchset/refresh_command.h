// tolmark-patchset refresh: lists/latest signed again for the versions the
// tree publishes, without publishing one, before the record expires. The
// version index the replaced record names stays while it still names every
// manifest and meets the release role of the tree's newest root; otherwise
// (a release-key rotation, a tree published before indexes existed) the
// release keys sign a new one.
#pragma once

#include <string>
#include <vector>

#include "patch/trust/root.h"
#include "record_writer.h"

namespace patchset {

struct RefreshOptions {
  std::string tree;
  std::vector<std::string> timestamp_keys;  // --sign-key: sign the record
  std::vector<std::string> release_keys;    // --release-key: sign a new index
  RecordTerms terms;
  trust::Root built_in;  // root 1 of the tree's launchers
};

// 1 with what was written in `report`; 0 with `error`, nothing written.
int Refresh(const RefreshOptions& o, std::string* report, std::string* error);

// The command line: the exit status.
int RefreshCommand(int argc, char** argv);

}  // namespace patchset
