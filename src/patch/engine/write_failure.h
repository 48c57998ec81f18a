// What the player is told when the patch cannot write a file of its own.
// A drive that is full is named as the cause, in the launcher's own words:
// the player can mend it, and neither the patch server nor the network is
// to blame (a transfer that cannot write is not tried again on a mirror).
#pragma once

#include <cstdint>
#include <string>

namespace engine {

inline constexpr char kDiskFullText[] =
    "Tolmark cannot save its files because the disk is full.\n"
    "Please free some disk space on the drive of the game folder and try again.";

// The same for a file of the temporary folder that cannot be written while
// the drive has room (the folder cannot be made, a file is in its way).
std::string TemporaryFolderText(const std::string& path);

// After a write of `bytes` under the client folder `folder` failed: shows
// kDiskFullText and returns true when the drive is full; shows nothing and
// returns false otherwise.
bool ShowIfDiskFull(const std::string& folder, std::uint64_t bytes);

}  // namespace engine
