// The startup's settings files, loaded in order; the first failure shows
// its message and ends the startup.
#pragma once

namespace flow {

class LauncherContext;

// 1 when every file was loaded, 0 after the first failure (message shown).
int LoadSettingsFiles(LauncherContext& ctx);

// The admin option check: 183 when some access level was accepted, else 0.
int RunAdminOptionCheck(LauncherContext& ctx);

}  // namespace flow
