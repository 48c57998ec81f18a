// The operating system's real major version. The game client is started with
// elevation only on one generation of Windows, so the number must be the true
// one, not what a compatibility shim would tell the program.
#pragma once

namespace platform {

// The major version (10 for Windows 10 and 11); 0 where there is no Windows.
int OsMajorVersion();

// Test seam: a value of 0 or more replaces the system's answer; -1 restores it.
void OverrideOsMajorVersion(int major);

}  // namespace platform
