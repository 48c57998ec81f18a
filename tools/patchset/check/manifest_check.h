// One version of a signed tree, from the manifest the index binds: the
// manifest itself (the very bytes the index names, of this version), the
// list it vouches for and that list's rows against its own, every archive
// it names, the version's immutable delete list and notes, and the chunk
// index of every file it binds to one (with each pack that index names).
#pragma once

#include <cstdint>

#include "findings.h"
#include "patch/manifest/manifest.h"

namespace patchset::check {

// `newest`: the version launchers fetch the notices of, whose copies must
// be there; an older version's copies need only be right where present.
void CheckVersion(Findings& f, std::int32_t version, const manifest::FileDigest& bound, const std::string& index_path,
                  bool newest);

}  // namespace patchset::check
