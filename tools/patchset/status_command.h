// "tolmark-patchset status --tree DIR": what a tree publishes and what is
// about to go wrong with it, read as the launchers would read it, so that a
// publisher sees an expiring record or a stopped publication before the
// players do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "patch/trust/root.h"

namespace patchset {

struct StatusOptions {
  std::string tree;
  std::int64_t now = 0;  // seconds since 1970 UTC, against which expiry is told
  trust::Root built_in;  // root 1 of the deployment's launchers
};

// The lines status prints: the facts, then one "warning: ..." line per
// problem. 1 with `report` (a tree with problems still reports); 0 with
// `error` when the tree cannot be read at all.
int Status(const StatusOptions& o, std::string* report, std::string* error);

// The record's part: its lines and its warnings, measured against the
// tree's newest root and the versions its lists publish.
struct RecordView {
  const std::string* tree = nullptr;
  const trust::Root* root = nullptr;  // null when the tree's roots do not step
  std::vector<std::int32_t> listed;    // every lists/N, ascending
  std::int64_t now = 0;
};
void ReportRecord(const RecordView& view, std::string* lines, std::vector<std::string>* warnings);

int StatusCommand(int argc, char** argv);

}  // namespace patchset
