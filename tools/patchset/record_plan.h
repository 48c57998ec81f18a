// The next lists/latest of a tree under a given root, as refresh and
// rotate sign it, worked out before anything is written: the keys held to
// the root's roles, the record following the one in place, and the index
// it is to name (the one in place, or a new one by the release keys given).
#pragma once

#include <string>
#include <vector>

#include "index_writer.h"
#include "patch/trust/record.h"
#include "patch/trust/root.h"
#include "record_writer.h"

namespace patchset {

struct RecordPlanInput {
  std::string tree;
  const trust::Root* root = nullptr;  // the root the record is to name
  const trust::Root* built_in = nullptr;  // root 1 of the tree's launchers
  std::vector<trust::Root> earlier;   // the roots before it, oldest first (for messages)
  std::string root_label;             // "root 2, the new root"
  std::vector<std::string> timestamp_keys;
  const char* timestamp_option = "";  // how they are given: "--sign-key"
  std::vector<std::string> release_keys;  // --release-key; may be empty
  RecordTerms terms;
};

struct RecordPlan {
  std::vector<crypto::SecretSeed> timestamp;
  trust::Record record;  // its index set by WritePlannedRecord
  IndexChoice index;
  trust::Root built_in;  // where the check of the tree before the record starts
};

bool PlanRecord(const RecordPlanInput& in, RecordPlan* out, std::string* error);

// The index when it is new, then the record.
bool WritePlannedRecord(const std::string& tree, RecordPlan* plan, std::string* error);

}  // namespace patchset
