// One archive of the download list, tried up to three times when a server
// alone serves it; where mirrors do, the engine's one try asks them all.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace flow {

class LauncherContext;

// Fetches download item `index`: 1 done, 0 failed
// or stopped. `gave_up` runs once the item has failed for good (not on a
// stop or when the item was abandoned), before the last attempt's run
// text is shown, so that parallel transfers end before the player reads it.
int DownloadWithAttempts(LauncherContext& ctx, const std::string& address, const std::string& name,
                         std::size_t index, const std::function<void()>& gave_up = {});

}  // namespace flow
