// One archive of the download list, tried up to three times.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace flow {

class LauncherContext;

// Attempts per archive before the transfer is given up.
inline constexpr int kDownloadAttempts = 3;

// Fetches download item `index` on transfer slot `slot`: 1 done, 0 failed
// or stopped. `gave_up` runs once the item has failed for good (not on a
// stop or when the item was abandoned), before the last attempt's run
// text is shown, so that parallel transfers end before the player reads it.
int DownloadWithAttempts(LauncherContext& ctx, int slot, const std::string& address, const std::string& name,
                         std::size_t index, const std::function<void()>& gave_up = {});

}  // namespace flow
