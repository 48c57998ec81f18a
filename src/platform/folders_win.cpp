/*
 * Asks Windows for its temporary and system folders, with fixed fallbacks when the call fails.
 */
#include <windows.h>

#include "platform/folders.h"

namespace platform {

std::string SystemTempFolder() {
  char buf[MAX_PATH + 1] = {};
  DWORD n = GetTempPathA(sizeof buf, buf);
  // A result above MAX_PATH is the size needed, so the buffer holds no usable path.
  return (n == 0 || n > MAX_PATH) ? std::string(".\\") : std::string(buf, n);
}

std::string SystemWindowsFolder() {
  char buf[MAX_PATH + 1] = {};
  UINT n = GetWindowsDirectoryA(buf, sizeof buf);
  return (n == 0 || n > MAX_PATH) ? std::string("C:\\Windows") : std::string(buf, n);
}

std::string NativePath(const std::string& path) { return path; }

}  // namespace platform
