#include <string>

#include "platform/file_in_use.h"

namespace platform {

// POSIX systems lock no file against a rename: an open file keeps its bytes
// and the name takes the new ones.
bool SystemIsFileHeld(const std::string&) { return false; }

std::string ProgramsHolding(const std::string&) { return std::string(); }

}  // namespace platform
