// A publication changes what launchers read in several steps (the list, the
// two notice files, the index, the record). Before the first of them it
// leaves a note in the tree, TREE/.publishing/, holding the version and the
// notice files as they stood; the note goes once the record is written. A
// run stopped in between (a kill, a full disk) leaves the note, and the next
// run of the same version plans from the tree as it was before, not from
// the half-written one, and completes it.
#pragma once
#include <string>

#include "tree_history.h"

namespace patchset {

struct UnfinishedPublication {
  bool present = false;
  int version = 0;
  std::string delete_text;  // notice/delete.txt before the stopped run
  std::string readme;       // notice/readme.txt before the stopped run
};

// The note's folder, relative to the tree.
extern const char kUnfinishedFolder[];

// 1 with `out` (no note leaves it absent); 0 with `error` for a note that
// cannot be read.
int ReadUnfinished(const std::string& tree, UnfinishedPublication* out, std::string* error);

// Refuses another version while one is unfinished; otherwise plans from the
// tree as it stood before the stopped run (its list and notices set aside).
bool TakeUpUnfinished(const UnfinishedPublication& u, int version, TreeHistory* history, std::string* error);

// A run stopped after its record but before it cleared its note did
// publish its version: the note goes, and the version stands as published.
bool ClearIfPublished(const std::string& tree, UnfinishedPublication* u, std::string* error);

// Writes the note unless one for `version` is already there (it must keep
// the notices from before the first stopped run).
bool NoteUnfinished(const std::string& tree, int version, std::string* error);
bool ClearUnfinished(const std::string& tree, std::string* error);

// What a command that signs the record must not do over a stopped run.
std::string UnfinishedRefusal(const UnfinishedPublication& u);

}  // namespace patchset
