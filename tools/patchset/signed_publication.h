// The signed part of a publication: the manifest and the notice copies
// before the version's list appears, then, once every file of the version
// is in place, the version index over every manifest of the tree and last
// the record naming it. What could refuse it (keys outside the tree's
// root, a record that cannot follow the one in place, an earlier version
// without a manifest) is found before anything is written.
#pragma once

#include <string>

#include "patch/trust/record.h"
#include "patch_set_builder.h"
#include "publication_keys.h"
#include "tree_history.h"

namespace patchset {

struct SignedPublication {
  PublicationKeys keys;
  trust::Record record;  // the next lists/latest, its index still to come
};

bool PlanSignedPublication(const PatchSetOptions& o, const TreeHistory& history, SignedPublication* out,
                           std::string* error);

// Before the list: lists/N.manifest, notice/delete.N.txt, notice/readme.N.txt.
bool WriteSignedFiles(const PatchSetOptions& o, const SignedPublication& s, const PublishedVersion& v,
                      std::string* error);

// After the list: the index, then lists/latest; a line saying so is added
// to `report`.
bool WriteIndexAndRecord(const std::string& tree, SignedPublication s, std::string* report, std::string* error);

}  // namespace patchset
