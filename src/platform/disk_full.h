// Telling a write that failed because the drive is full from one that
// failed for another reason. The error code a failed write leaves does not
// come through the C runtimes of both platforms alike (a large write to a
// full drive can report an invalid argument instead), so the drive itself
// is asked once the write has failed.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// After a write of `bytes` under `folder` failed: true when the drive has
// less room left for this user than those bytes take in whole clusters,
// with one cluster more for the file system's own records of the file.
// False when the free space is unknown.
bool DiskFullFor(const std::string& folder, std::uint64_t bytes);

}  // namespace platform
