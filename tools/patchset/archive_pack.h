// Patch archives: a ZIP with the one member the launcher installs, or with
// none for a listed-only row (which the launcher never fetches but still
// measures, so the row names a small archive that exists). The member
// streams from its file into the archive's part file, and the digests of
// both are taken on the way: no file is held in memory, whatever its size.
#pragma once

#include <cstdint>
#include <string>

#include "client_files.h"
#include "patch/manifest/manifest.h"
#include "tree_writer.h"

namespace patchset {

struct PackedArchive {
  std::int32_t digest = 0;       // as the launcher computes it over the archive
  manifest::FileDigest archive;  // the archive's size and SHA-256
  manifest::FileDigest content;  // the member's (zero without one)
};

// Writes the archive at `out`'s part file; `file` null: an archive without
// members. False with `error` when the file cannot be read or the archive
// cannot be written.
bool PackArchive(const std::string& member, const ClientFile* file, const PartFile& out, PackedArchive* packed,
                 std::string* error);

}  // namespace patchset
