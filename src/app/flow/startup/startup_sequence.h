// The startup sequence that runs when the main window is created: settings,
// service, folders, the version query and one of three ways out (start the
// client, start the patch worker, or show the notice page).
#pragma once

#include <functional>

namespace flow {

class LauncherContext;

// Runs the whole sequence on the window thread. `start_worker` starts the
// patch worker when the client is outdated. Every failure ends with a close
// request.
void RunStartupSequence(LauncherContext& ctx, const std::function<void()>& start_worker);

}  // namespace flow
