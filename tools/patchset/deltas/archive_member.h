// The bytes a published archive installs, written back to a file: the
// base of a delta is the file players of an earlier version hold, which the
// tree keeps only inside that version's archive.
#pragma once

#include <string>

namespace patchset {

// Writes the archive's one member to `out_path`; false with `error` when
// the archive cannot be read or its member fails its CRC.
bool ExtractSoleMember(const std::string& archive_path, const std::string& out_path, std::string* error);

}  // namespace patchset
