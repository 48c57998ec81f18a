/*
 * Finds a volume's cluster size, from the override, the system or a default in that order, and
 * rounds file sizes up to it.
 */
#include "platform/disk_clusters.h"

#include <atomic>

namespace platform {

// The system's answer, 0 when it has none (disk_clusters_win.cpp, _posix.cpp).
std::uint64_t SystemClusterBytes(const std::string& folder);

namespace {
constexpr std::uint64_t kUsualCluster = 4096;
std::atomic<std::uint64_t> g_cluster_override{0};
}  // namespace

void OverrideClusterBytes(std::uint64_t bytes) { g_cluster_override = bytes; }

std::uint64_t ClusterBytes(const std::string& folder) {
  if (std::uint64_t forced = g_cluster_override.load()) return forced;
  std::uint64_t cluster = SystemClusterBytes(folder);
  return cluster ? cluster : kUsualCluster;
}

std::uint64_t WholeClusters(std::uint64_t bytes, std::uint64_t cluster) {
  if (cluster == 0) return bytes;
  // Rounds by division, as adding cluster - 1 first could overflow: 4097 bytes at 4096 give (1 +
  // 1) * 4096 = 8192.
  return (bytes / cluster + (bytes % cluster ? 1 : 0)) * cluster;
}

}  // namespace platform
