// The disk check before the downloads: a patch that cannot fit stops before
// it fills the drive, with the figure the player needs to free. Every
// archive (its transfer header included) and every file it holds takes
// whole clusters of the drive: counted by their bytes, a patch of many
// small files passed the check and then filled the disk half-way.
#include <cinttypes>
#include <cstdio>

#include "patch/engine_support.h"
#include "patch/http_downloader.h"
#include "patch/transfer_header.h"
#include "platform/disk_clusters.h"
#include "platform/durable_file.h"

namespace {

std::string Megabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

}  // namespace

int CHTTPDownloader::CheckFreeSpace() {
  const std::string folder = InstallFolder();
  const std::uint64_t cluster = platform::ClusterBytes(folder);
  std::uint64_t needed = 0;
  for (PatchFileEntry* e : download_list_) {
    std::uint64_t installed = 0;
    // Without a manifest the measured archive size stands in for its file.
    if (!verifier_.InstalledSize(*e, &installed)) installed = e->archiveBytes;
    needed += platform::WholeClusters(e->archiveBytes + transferfile::kHeaderSize, cluster) +
              platform::WholeClusters(installed, cluster);
  }
  std::int64_t free_bytes = platform::FreeDiskBytes(folder);
  if (free_bytes < 0 || static_cast<std::uint64_t>(free_bytes) >= needed) return 1;
  engine::ShowError("There is not enough free disk space for the patch.\n"
                    "It needs " + Megabytes(needed) + " MB free on the drive of the game folder; " +
                    Megabytes(static_cast<std::uint64_t>(free_bytes)) + " MB are free.");
  return 0;
}
