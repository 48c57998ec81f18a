#include <algorithm>
#include <cstdlib>

#include "platform/folders.h"

namespace platform {

std::string SystemTempFolder() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = (dir && *dir) ? dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

// There is no Windows folder here; TOLMARK_WINDOWS_DIR names the stand-in.
std::string SystemWindowsFolder() {
  const char* dir = std::getenv("TOLMARK_WINDOWS_DIR");
  return (dir && *dir) ? dir : "/tmp";
}

std::string NativePath(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

}  // namespace platform
