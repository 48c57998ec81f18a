/*
 * Appends the waiting launcher's suffix to a path and recognises it again in any case.
 */
#include "patch/install/pending_launcher.h"

#include "patch/paths/patch_paths.h"

namespace install {

std::string PendingLauncherPath(const std::string& launcher) { return launcher + kPendingLauncherSuffix; }

bool IsPendingLauncher(const std::string& path, std::string* launcher) {
  const std::string suffix = kPendingLauncherSuffix;
  // A bare suffix names no launcher, and a shorter path would wrap the subtraction below.
  if (path.size() <= suffix.size()) return false;
  std::string tail = patchpath::ToLowerAnsi(path.substr(path.size() - suffix.size()));
  if (tail != suffix) return false;
  if (launcher) *launcher = path.substr(0, path.size() - suffix.size());
  return true;
}

}  // namespace install
