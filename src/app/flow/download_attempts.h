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
// or stopped. After the last failed attempt the failure's run text is shown
// when `may_report()` allows it (parallel transfers show only the first).
int DownloadWithAttempts(LauncherContext& ctx, int slot, const std::string& address, const std::string& name,
                         std::size_t index, const std::function<bool()>& may_report);

}  // namespace flow
