#include <windows.h>

#include "platform/disk_clusters.h"

namespace platform {

// GetDiskFreeSpaceA takes the root of the volume, which a folder on a
// mounted volume or a share does not name itself.
std::uint64_t SystemClusterBytes(const std::string& folder) {
  char root[MAX_PATH + 1] = {};
  if (!::GetVolumePathNameA(folder.c_str(), root, sizeof root)) return 0;
  DWORD sectors_per_cluster = 0, bytes_per_sector = 0, free_clusters = 0, clusters = 0;
  if (!::GetDiskFreeSpaceA(root, &sectors_per_cluster, &bytes_per_sector, &free_clusters, &clusters)) return 0;
  return static_cast<std::uint64_t>(sectors_per_cluster) * bytes_per_sector;
}

}  // namespace platform
