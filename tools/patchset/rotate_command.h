// tolmark-patchset rotate: puts root N+1 in place in a tree that stands at
// root N. Every check comes first (the root steps from N, the keys are of
// its roles); then lists/root/N+1, a version index signed by the new
// release keys when the one in place does not meet the new release role,
// and last lists/latest, signed by the new timestamp keys and naming root
// N+1, one right after the other: each file is in place before the file
// that needs it. Launchers start their record sequence afresh when the
// timestamp keys change, so a rotation also undoes a fast-forward signed by
// a stolen timestamp key.
#pragma once

#include <string>
#include <vector>

#include "patch/trust/root.h"
#include "record_writer.h"

namespace patchset {

struct RotateOptions {
  std::string tree;
  std::string root_file;                    // --root: root N+1, signed by its holders
  std::vector<std::string> release_keys;    // --release-key: sign a new index
  std::vector<std::string> timestamp_keys;  // --timestamp-key: sign the record
  RecordTerms terms;
  trust::Root built_in;  // root 1 of the tree's launchers
};

// 1 with what was written in `report`; 0 with `error`, nothing written.
int Rotate(const RotateOptions& o, std::string* report, std::string* error);

// The command line: the exit status.
int RotateCommand(int argc, char** argv);

}  // namespace patchset
