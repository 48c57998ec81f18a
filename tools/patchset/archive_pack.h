// Patch archives made in memory: a ZIP with the one member the launcher
// installs, or with none for a listed-only row (which the launcher never
// fetches but still measures, so the row names a small archive that exists).
#pragma once

#include <cstdint>
#include <string>

namespace patchset {

struct PackedArchive {
  std::string bytes;
  std::int32_t digest = 0;  // as the launcher computes it over the archive
};

// `member` empty: an archive without members. False with `error` when the
// scratch file cannot be written.
bool PackArchive(const std::string& member, const std::string& content, PackedArchive* out, std::string* error);

}  // namespace patchset
