// Compares the installed client version with the server's version list.
#pragma once

#include <cstdint>

namespace flow {

class LauncherContext;

// 1 when oldest <= local < latest (a patch is needed), else 0. A local
// version older than the oldest shows "Old Version" (run text 74) and sets
// the current local version to 0; `local` keeps the version as read.
int CompareVersions(LauncherContext& ctx, std::int32_t latest, std::int32_t oldest, std::int32_t& local);

// A local version that cannot be believed (the version file unreadable, or
// a version newer than any the server names) is repaired instead of started
// as it is, where the patch set is signed and so can be checked file by file.
bool NeedsRepair(const LauncherContext& ctx, std::int32_t latest);

}  // namespace flow
