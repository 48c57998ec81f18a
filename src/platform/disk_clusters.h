// The allocation unit of a drive: every file takes whole clusters of it,
// however few bytes it holds, so a patch of many small files needs far
// more room than the sum of their sizes.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Bytes per cluster on the volume of `folder`; 4096 (the unit of nearly
// every drive a player has) when the system does not say.
std::uint64_t ClusterBytes(const std::string& folder);
// Test seam: a value above 0 is answered instead of the system's; 0 restores it.
void OverrideClusterBytes(std::uint64_t bytes);

// The room a file of `bytes` takes on a drive of `cluster`-byte clusters.
std::uint64_t WholeClusters(std::uint64_t bytes, std::uint64_t cluster);

}  // namespace platform
