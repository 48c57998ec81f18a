// A launcher cannot replace its own running file on Windows: the file can be
// renamed, never overwritten. So a patch that brings a new launcher leaves it
// beside the running one, as "<file>.next", and starts it; the new launcher
// then renames its own file over the old one (a running program's file may be
// renamed away, and the old one is no longer running) and goes on. A kill at
// any instant leaves the old launcher or the new one at the launcher's name,
// never neither, as a rename aside and a move in would.
#pragma once

#include <string>

namespace install {

inline constexpr char kPendingLauncherSuffix[] = ".next";

// Where the new launcher for `launcher` waits.
std::string PendingLauncherPath(const std::string& launcher);
// True when `path` is such a waiting launcher; `launcher` then gets the
// file it replaces.
bool IsPendingLauncher(const std::string& path, std::string* launcher);

}  // namespace install
