// The chunk store's files are named by their SHA-256 and never change: a
// launcher or a cache that holds one keeps it for good. Placing one where a
// file of that name exists leaves the existing file when its bytes are the
// same (publishing the same input again adds nothing) and is an error when
// they differ (the tree was damaged or tampered with).
#pragma once

#include <filesystem>
#include <string>

#include "platform/crypto.h"

namespace patchset {

// Puts `bytes` at `path`, or leaves an existing file that holds exactly them.
bool PlaceImmutableBytes(const std::filesystem::path& path, const std::string& bytes, std::string* error);

// Moves the finished file `written` (size and SHA-256 known) to `path`, or,
// when `path` exists with the same size and digest, removes `written`.
bool PlaceImmutableFile(const std::filesystem::path& written, const std::filesystem::path& path, std::uint64_t size,
                        const crypto::Sha256Digest& sha256, std::string* error);

// Size and SHA-256 of a file, read in blocks.
bool DigestFile(const std::filesystem::path& path, std::uint64_t* size, crypto::Sha256Digest* sha256);

}  // namespace patchset
