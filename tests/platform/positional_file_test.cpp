// The positional file seam: writes from several threads into one file,
// offsets past 4 GiB (a sparse file), sizing, and reads at the end.
#include <gtest/gtest.h>

#include <thread>

#include "platform/positional_file.h"
#include "test_files.h"

namespace {

using test_support::ScratchDir;
using platform::PositionalFile;

// Four threads fill one file side by side and one read then checks the whole; each region holds a
// letter of its own, so a write landing in a neighbour's part shows.
TEST(PositionalFile, ThreadsWriteTheirOwnPartsOfOneFile) {
  ScratchDir dir;
  PositionalFile f;
  ASSERT_TRUE(f.Open(dir.File("out"), PositionalFile::Mode::kUpdate));
  ASSERT_TRUE(f.Resize(4 * 65536));
  std::vector<std::jthread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&f, t] {
      std::string block(4096, static_cast<char>('a' + t));
      // Thread t covers exactly its own 65536 bytes with 16 blocks of 4096: for t = 2 and i = 3
      // the offset is 131072 + 12288 = 143360. A failed ASSERT leaves only this lambda, so the
      // other threads go on.
      for (int i = 0; i < 16; ++i) ASSERT_TRUE(f.WriteAt(t * 65536 + i * 4096, block.data(), block.size()));
    });
  }
  // Destroying a jthread joins it, so all writes are done before the read below.
  threads.clear();
  std::string all(4 * 65536, '\0');
  ASSERT_TRUE(f.ReadAt(0, all.data(), all.size()));
  for (int t = 0; t < 4; ++t) EXPECT_EQ(all.substr(t * 65536, 65536), std::string(65536, static_cast<char>('a' + t)));
}

TEST(PositionalFile, OffsetsPastFourGiB) {
  ScratchDir dir;
  PositionalFile f;
  ASSERT_TRUE(f.Open(dir.File("big"), PositionalFile::Mode::kUpdate));
  const std::uint64_t far = (5ull << 30) + 7;
  ASSERT_TRUE(f.Resize(far + 100));
  EXPECT_EQ(f.Size(), static_cast<std::int64_t>(far + 100));
  ASSERT_TRUE(f.WriteAt(far, "tolmark", 7));
  // With far cut to 32 bits, "low" would overwrite the start of "tolmark" and the first read would
  // give "lowmark".
  ASSERT_TRUE(f.WriteAt(far - (4ull << 30), "low", 3));  // where a 32-bit offset would land
  char back[8] = {};
  ASSERT_TRUE(f.ReadAt(far, back, 7));
  EXPECT_STREQ(back, "tolmark");
  char low[4] = {};
  ASSERT_TRUE(f.ReadAt(far - (4ull << 30), low, 3));
  EXPECT_STREQ(low, "low");
}

TEST(PositionalFile, ReadsAtTheEndAndReopening) {
  ScratchDir dir;
  {
    PositionalFile f;
    EXPECT_FALSE(f.Open(dir.File("none"), PositionalFile::Mode::kRead));
    EXPECT_FALSE(f.Open(dir.path().string(), PositionalFile::Mode::kRead)) << "a folder is no file";
    ASSERT_TRUE(f.Open(dir.File("f"), PositionalFile::Mode::kUpdate));
    ASSERT_TRUE(f.WriteAt(0, "0123456789", 10));
    ASSERT_TRUE(f.FlushToDisk());
  }
  PositionalFile f;
  ASSERT_TRUE(f.Open(dir.File("f"), PositionalFile::Mode::kUpdate));  // kept as it was
  char buf[16] = {};
  EXPECT_EQ(f.ReadSomeAt(6, buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "6789");
  // Only four bytes follow offset 6: ReadAt fails when it cannot fill the request, where
  // ReadSomeAt returns the count it got.
  EXPECT_FALSE(f.ReadAt(6, buf, 5));
  EXPECT_EQ(f.ReadSomeAt(10, buf, 4), 0);
  ASSERT_TRUE(f.Resize(3));
  EXPECT_EQ(f.Size(), 3);
  PositionalFile reader;
  ASSERT_TRUE(reader.Open(dir.File("f"), PositionalFile::Mode::kRead));  // beside the writer
  EXPECT_EQ(reader.ReadSomeAt(0, buf, sizeof buf), 3);
}

}  // namespace
