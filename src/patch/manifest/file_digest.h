// Size and SHA-256 of files on disk, streamed in large blocks.
#pragma once

#include <string>

#include "patch/manifest/manifest.h"

namespace manifest {

// False when the file cannot be opened or read.
bool DigestFile(const std::string& path, FileDigest* out);

// Size of a file, -1 when it cannot be opened.
std::int64_t FileSize(const std::string& path);

// The whole file when it holds at most `limit` bytes; false otherwise.
bool ReadSmallFile(const std::string& path, std::size_t limit, std::string* out);

}  // namespace manifest
