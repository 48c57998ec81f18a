// The disk check before the downloads: a patch that cannot fit stops before
// it fills the drive, with the figure the player needs to free. Every
// archive (its transfer header included) and every file it holds takes
// whole clusters of the drive: counted by their bytes, a patch of many
// small files passed the check and then filled the disk half-way. A file
// built from a delta or from chunks keeps no archive: it costs what it
// fetches and the file (disk_cost.h), which for a few edits to a big file
// is half of what its archive and file would be.
#include <cinttypes>
#include <cstdio>

#include "patch/engine/disk_cost.h"
#include "patch/engine/error_boxes.h"
#include "patch/engine/patch_engine.h"
#include "patch/manifest/file_digest.h"
#include "platform/disk_clusters.h"
#include "platform/durable_file.h"

namespace {

// The delta the file will likely be built from, as the transfer picks it
// (a local candidate of its base's size; the digest is checked only as the
// delta is applied): its bytes, or 0 when there is none.
std::uint64_t LikelyDeltaBytes(const std::vector<std::string>& candidates,
                               const std::vector<manifest::DeltaBinding>& deltas) {
  std::uint64_t bytes = 0;
  for (const std::string& path : candidates) {
    const std::int64_t size = manifest::FileSize(path);
    for (const manifest::DeltaBinding& d : deltas) {
      if (static_cast<std::int64_t>(d.base.size) == size && d.delta.size > bytes) bytes = d.delta.size;
    }
  }
  return bytes;
}

std::string Megabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

}  // namespace

// How `e` will arrive; a file bound to chunks counts as its archive until
// `planned` (its plan may still fall back to the archive).
diskcost::FileWay CHTTPDownloader::WayOf(const PatchFileEntry& e, bool planned) {
  diskcost::FileWay way;
  // Without a manifest the measured archive size stands in for its file.
  if (!verifier_.InstalledSize(e, &way.installed)) way.installed = e.archiveBytes;
  way.fetched = e.archiveBytes;
  std::vector<manifest::DeltaBinding> deltas;
  manifest::FileDigest result;
  if (verifier_.DeltasFor(e, &deltas, &result)) {
    if (std::uint64_t bytes = LikelyDeltaBytes(BaseCandidates(e, leaving_files_), deltas)) {
      way.way = diskcost::Way::kDelta;
      way.fetched = bytes;
      return way;
    }
  }
  if (!planned || !chunked_.Bound(&e)) return way;
  if (const ChunkedFiles::Job* job = chunked_.Find(&e)) {
    way.way = diskcost::Way::kChunks;
    way.fetched = job->plan.fetch_bytes;
  }
  return way;
}

std::uint64_t CHTTPDownloader::SpaceNeeded(std::uint64_t cluster, bool planned) {
  std::uint64_t needed = 0;
  for (const PatchFileEntry* e : download_list_) needed += diskcost::Cost(WayOf(*e, planned), cluster);
  return needed;
}

// The plan is waited for only when the patch does not fit without it: the
// transfers of files that need none start while it is made.
int CHTTPDownloader::CheckFreeSpace() {
  const std::string folder = InstallFolder();
  const std::uint64_t cluster = platform::ClusterBytes(folder);
  std::int64_t free_bytes = platform::FreeDiskBytes(folder);
  auto fits = [&](std::uint64_t needed) { return free_bytes < 0 || static_cast<std::uint64_t>(free_bytes) >= needed; };
  std::uint64_t needed = SpaceNeeded(cluster, false);
  if (fits(needed)) return 1;
  if (chunk_plan_.valid()) {
    if (!AwaitChunkPlan()) return 0;  // stopped while planning
    needed = SpaceNeeded(cluster, true);
    if (fits(needed)) return 1;
  }
  engine::ShowError("There is not enough free disk space for the patch.\n"
                    "It needs " + Megabytes(needed) + " MB free on the drive of the game folder; " +
                    Megabytes(static_cast<std::uint64_t>(free_bytes)) + " MB are free.");
  return 0;
}
