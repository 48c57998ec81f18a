/*
 * Judges a drive full by comparing its free bytes with the rounded-up need.
 */
#include "platform/disk_full.h"

#include "platform/disk_clusters.h"
#include "platform/durable_file.h"

namespace platform {

bool DiskFullFor(const std::string& folder, std::uint64_t bytes) {
  const std::int64_t free_bytes = FreeDiskBytes(folder);
  if (free_bytes < 0) return false;
  const std::uint64_t cluster = ClusterBytes(folder);
  // With 4096-byte clusters, 5000 bytes need 8192 + 4096 = 12288.
  return static_cast<std::uint64_t>(free_bytes) < WholeClusters(bytes, cluster) + cluster;
}

}  // namespace platform
