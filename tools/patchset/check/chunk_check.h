// A file's chunk index (files/.chunks/<sha256>.index) as the manifest binds
// it, read as the launcher reads it, and every pack it names
// (files/.chunks/<sha256>.pack) by its size and its name's SHA-256.
#pragma once

#include <string>

#include "findings.h"
#include "patch/manifest/manifest.h"

namespace patchset::check {

// `file`: the size and SHA-256 the manifest gives the installed file, when
// one of its rows installs it; the launcher builds the file to the index's
// digest and installs it only when that is the manifest's.
void CheckChunkBinding(Findings& f, const manifest::ChunkBinding& binding, const manifest::FileDigest* file,
                       const std::string& by);

}  // namespace patchset::check
