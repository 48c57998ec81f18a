/*
 * Reads and changes the working directory with getcwd and chdir; a path too long for the buffer
 * gives "".
 */
#include <unistd.h>

#include <climits>

#include "platform/current_folder.h"
#include "platform/folders.h"

namespace platform {

std::string CurrentFolder() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

bool SetCurrentFolder(const std::string& folder) { return ::chdir(NativePath(folder).c_str()) == 0; }

}  // namespace platform
