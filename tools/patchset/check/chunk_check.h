// A file's chunk index (files/.chunks/<sha256>.index) as the manifest binds
// it, read as the launcher reads it, and every pack it names
// (files/.chunks/<sha256>.pack) by its size and its name's SHA-256.
#pragma once

#include <string>

#include "findings.h"
#include "patch/manifest/manifest.h"

namespace patchset::check {

void CheckChunkBinding(Findings& f, const manifest::ChunkBinding& binding, const std::string& by);

}  // namespace patchset::check
