#include "patch/engine/disk_cost.h"

#include "patch/archive/transfer_header.h"
#include "platform/disk_clusters.h"

namespace diskcost {

std::uint64_t Cost(const FileWay& file, std::uint64_t cluster) {
  std::uint64_t kept = file.fetched;
  if (file.way == Way::kWhole)
    kept += static_cast<std::uint64_t>(transferfile::HeaderSize(0, static_cast<std::int64_t>(file.fetched)));
  return platform::WholeClusters(kept, cluster) + platform::WholeClusters(file.installed, cluster);
}

}  // namespace diskcost
