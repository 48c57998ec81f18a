// What a file takes on a drive, and when a failed write is the drive's
// being full: the edges where one cluster more or less decides.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/disk_clusters.h"
#include "platform/disk_full.h"
#include "platform/durable_file.h"

namespace {

TEST(DiskSpace, AFileTakesWholeClusters) {
  struct Case {
    std::uint64_t bytes, cluster, taken;
  } cases[] = {
      {0, 4096, 0},       {1, 4096, 4096},     {1024, 4096, 4096}, {4096, 4096, 4096},
      {4097, 4096, 8192}, {1024, 512, 1024},   {1025, 512, 1536},  {7, 0, 7},
      {(1ull << 40) + 1, 65536, (1ull << 40) + 65536},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::WholeClusters(c.bytes, c.cluster), c.taken) << c.bytes << " in clusters of " << c.cluster;
}

TEST(DiskSpace, TheDrivesClusterIsAskedUnlessATestSetsIt) {
  const std::string here = std::filesystem::temp_directory_path().string();
  const std::uint64_t cluster = platform::ClusterBytes(here);
  EXPECT_GE(cluster, 512u);
  EXPECT_EQ(cluster & (cluster - 1), 0u) << cluster << " is no power of two";
  platform::OverrideClusterBytes(32768);
  EXPECT_EQ(platform::ClusterBytes(here), 32768u);
  platform::OverrideClusterBytes(0);
  EXPECT_EQ(platform::ClusterBytes(here), cluster);
}

// A write of `bytes` failed with `free` bytes left on a drive of 4 KiB
// clusters: full when less than its clusters and one more are left.
TEST(DiskSpace, AFailedWriteIsTheFullDrivesWhenTooLittleIsLeft) {
  const std::string here = std::filesystem::temp_directory_path().string();
  struct Case {
    std::int64_t free;
    std::uint64_t bytes;
    bool full;
  } cases[] = {
      {0, 0, true},         {4095, 0, true},       {4096, 0, false},  {8191, 500, true},
      {8192, 500, false},   {100000, 100000, true}, {110592, 100000, false},
  };
  platform::OverrideClusterBytes(4096);
  for (const Case& c : cases) {
    platform::OverrideFreeDiskBytes(c.free);
    EXPECT_EQ(platform::DiskFullFor(here, c.bytes), c.full) << c.bytes << " bytes with " << c.free << " free";
  }
  platform::OverrideFreeDiskBytes(-1);
  platform::OverrideClusterBytes(0);
  // A drive with room (where tests run) is not full for a small write.
  EXPECT_FALSE(platform::DiskFullFor(here, 1));
}

}  // namespace
