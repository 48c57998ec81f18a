// The version list a keyed launcher works from: the version server's list
// cut at the signed newest version and completed with every version the
// signed record publishes, so that a server that names an older newest
// version (a freeze) cannot hide the versions above it.
#pragma once

#include <cstdint>
#include <vector>

namespace trust {

// The server's first entry stays first (the oldest version that can still
// be patched); then, ascending, every version of either list above it and
// at most `newest`. At most `limit` entries: the oldest and the newest
// limit - 1.
std::vector<std::int32_t> MergeSignedVersions(const std::vector<std::int32_t>& server,
                                              const std::vector<std::int32_t>& signed_versions, std::int32_t newest,
                                              std::size_t limit);

}  // namespace trust
