// The deltas of the version being published, for its manifest: the
// changed files of the version against the copies players of the tree's
// recent versions hold.
#pragma once

#include <string>

#include "deltas/delta_writer.h"
#include "published_version.h"
#include "tree_history.h"
#include "version_plan.h"

namespace patchset {

struct VersionDeltaInput {
  std::string tree;
  const TreeHistory* history = nullptr;
  const VersionPlan* plan = nullptr;  // its rows in the order of the version's rows
  std::uint64_t threshold = kDefaultDeltaThreshold;
  int versions = kDefaultDeltaVersions;  // 0: none
};

// Fills `v->deltas` (after its rows and chunk bindings are known); the
// figures go to `report`.
bool PublishVersionDeltas(const VersionDeltaInput& in, PublishedVersion* v, std::string* report, std::string* error);

}  // namespace patchset
