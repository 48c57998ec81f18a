// Fills the selected service from the store and the service list, records
// the install folder, checks the command-line key and sets the folders.
#pragma once

namespace flow {

class LauncherContext;

// 1 when done; 0 after a failure (message shown) or when the return page
// was opened because the command-line key is missing.
int ApplyServiceSettings(LauncherContext& ctx);

}  // namespace flow
