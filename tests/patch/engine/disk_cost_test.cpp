// What a file costs the drive at the sizes where 32 bits end: the archive
// keeps its transfer header (8 bytes, 16 from 4 GiB on) in its clusters; a
// delta or a chunk plan's bytes keep none.
#include <gtest/gtest.h>

#include <cstdint>

#include "patch/engine/disk_cost.h"

namespace {

using diskcost::Way;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr std::uint64_t kCluster = 4096;

TEST(DiskCost, ArchivesDeltasAndChunksAt4And8GiB) {
  struct Case {
    const char* what;
    diskcost::FileWay file;
    std::uint64_t cost;
  } cases[] = {
      {"archive filling 4 GiB with its short header", {Way::kWhole, 4 * kGiB - 8, 4 * kGiB - 8}, 8 * kGiB},
      {"archive of 4 GiB: the long header takes a cluster", {Way::kWhole, 4 * kGiB, 4 * kGiB}, 8 * kGiB + kCluster},
      {"archive and file of 8 GiB", {Way::kWhole, 8 * kGiB, 8 * kGiB}, 16 * kGiB + kCluster},
      {"8 GiB file from a delta", {Way::kDelta, 3 * kCluster, 8 * kGiB}, 8 * kGiB + 3 * kCluster},
      {"8 GiB file from chunks", {Way::kChunks, 5 * kGiB + 1, 8 * kGiB}, 13 * kGiB + kCluster},
  };
  for (const Case& c : cases) EXPECT_EQ(diskcost::Cost(c.file, kCluster), c.cost) << c.what;
}

}  // namespace
