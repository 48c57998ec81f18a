// The checks every kind of file shares: a small file read whole within the
// launcher's ceiling, and a large one (an archive, a pack) held to the size
// and SHA-256 that vouch for it, or to a version list's digest column.
#pragma once

#include <cstdint>
#include <string>

#include "findings.h"
#include "patch/manifest/manifest.h"

namespace patchset::check {

// Reads `path` whole; a missing, oversized or unreadable file is a problem.
bool ReadSmall(Findings& f, const std::string& path, std::size_t ceiling, std::string* bytes);

// False when `got` is not `want`, with the problem said as against `by`
// ("lists/7.manifest").
bool SameDigest(Findings& f, const std::string& path, const manifest::FileDigest& got,
                const manifest::FileDigest& want, const std::string& by);

// A large file: its size (and, when the source is deep, its SHA-256) as
// `by` says.
void CheckLargeFile(Findings& f, const std::string& path, const manifest::FileDigest& want, const std::string& by);

// An archive of an unsigned tree: present, and (deep) its list digest as
// the list's digest column says.
void CheckListedArchive(Findings& f, const std::string& path, std::int32_t want, const std::string& list);

}  // namespace patchset::check
