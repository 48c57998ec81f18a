// The process's current directory, as the system reports it (ANSI text on
// Windows, without a trailing separator except at a drive's root).
#pragma once

#include <string>

namespace platform {

// "" when the system cannot tell.
std::string CurrentFolder();
// Takes a launcher path (backslashes); false when it is not a folder.
bool SetCurrentFolder(const std::string& folder);

}  // namespace platform
