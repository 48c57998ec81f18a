// The rows of a new version's list and the new delete list, worked out from
// the client files and from what the tree already publishes, so that the
// launcher's rules bring a client of any earlier version to exactly this one:
//   - the delete list is applied first, on every patch run: it names every
//     path the publisher ever shipped that this version does not ship, and
//     never one it does (compared as Windows compares names);
//   - a later row of the same file supersedes the earlier ones: every file
//     added, changed or re-added gets a row; a file whose newest published
//     row would still install it gets a listed-only row (kind 3) instead,
//     so an older row can never bring a removed file back;
//   - a path that was a folder cannot become a file (the launcher's delete
//     list could not clear the folder without touching the player's own
//     files): that is refused.
#pragma once

#include <string>
#include <vector>

#include "client_files.h"
#include "tree_history.h"

namespace patchset {

enum class Change { kAdd, kChange, kReadd, kRemove, kPublish };
const char* ChangeName(Change change);

struct PlannedRow {
  Change change = Change::kAdd;
  ClientPath path;          // removal rows keep the exact bytes of the earlier row
  const ClientFile* file = nullptr;  // the content; null for a removal row
  bool Removal() const { return file == nullptr; }
};

struct VersionPlan {
  std::vector<PlannedRow> rows;            // list order
  std::vector<std::string> delete_lines;   // code page bytes, sorted
  std::vector<std::string> removed_utf8;   // files of the previous client gone now (report)
};

struct PlanInput {
  int version = 0;
  const CodePage* code_page = nullptr;
  const std::vector<ClientFile>* current = nullptr;   // includes Online/vsn.dat
  const std::vector<ClientFile>* previous = nullptr;  // null without --previous
  const TreeHistory* history = nullptr;
};

// False with `error` for a version the launcher cannot be brought to.
bool PlanVersion(const PlanInput& in, VersionPlan* plan, std::string* error);

}  // namespace patchset
