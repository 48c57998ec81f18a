// A manifest of the tree, read as the publisher wrote it (its signature is
// the publisher's own and is not checked here).
#pragma once

#include <string>

#include "patch/manifest/manifest.h"

namespace patchset {

// True with `present` false when the version has no manifest; false with
// `error` when the manifest cannot be read.
bool ReadTreeManifest(const std::string& tree, int version, manifest::Manifest* out, bool* present,
                      std::string* error);

}  // namespace patchset
