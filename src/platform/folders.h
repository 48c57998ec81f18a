// The few system folders the launcher writes into, behind a seam so that
// tests can point them at a scratch folder.
#pragma once

#include <string>

namespace platform {

// The user's temporary folder, ending with a path separator.
std::string TempFolder();
// The Windows folder (where the option access file lives), without a trailing separator.
std::string WindowsFolder();

// Test seam: a non-empty value replaces the system's answer; "" restores it.
void OverrideTempFolder(const std::string& folder);
void OverrideWindowsFolder(const std::string& folder);

// Launcher paths are written the Windows way ("Online\\ntn.con"); this gives
// the form the platform's file calls take (backslashes become slashes outside Windows).
std::string NativePath(const std::string& path);

}  // namespace platform
