/*
 * Reads and sets the current directory through the ANSI Windows calls.
 */
#include <windows.h>

#include "platform/current_folder.h"

namespace platform {

std::string CurrentFolder() {
  char buf[1024];
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  // For a buffer that is too small, n is the size needed, not a length written.
  return (n == 0 || n >= sizeof buf) ? std::string() : std::string(buf, n);
}

bool SetCurrentFolder(const std::string& folder) { return SetCurrentDirectoryA(folder.c_str()) != FALSE; }

}  // namespace platform
