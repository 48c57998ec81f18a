#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "patch/delivery/ledger.h"

namespace {

// Files are named by the addresses of these.
int a, b, c;

TEST(Ledger, CountsEachFileOnceAndNeverPassesItsTotals) {
  delivery::Ledger l;
  l.Start();
  l.Plan(&a, 1000);
  l.Plan(&b, 500);
  l.Plan(&c, 0);  // a server that gave no size
  l.Begin(&a, "a.pak", 0);
  l.Reach(&a, 600);
  l.Begin(&b, "b.pak", 0);
  l.Reach(&b, 500);
  l.Finish(&b);
  l.Finish(&b);  // told twice (a retry's report): still one file
  delivery::Snapshot s = l.Read();
  EXPECT_EQ(s.files_done, 1);
  EXPECT_EQ(s.files_total, 3);
  EXPECT_EQ(s.bytes_done, 1100u);
  EXPECT_EQ(s.file, "b.pak");
  // a starts over on another mirror: what it had stays counted, and a
  // position past its size (a server sending more) counts no further.
  l.Begin(&a, "a.pak", 0);
  l.Reach(&a, 100);
  EXPECT_EQ(l.Read().bytes_done, 1100u);
  l.Reach(&a, 5000);
  EXPECT_EQ(l.Read().bytes_done, 1500u);
  EXPECT_EQ(l.Read().file_done, 1000u);
  // The unsized file grows the total as it comes.
  l.Begin(&c, "c.pak", 0);
  l.Reach(&c, 300);
  s = l.Read();
  EXPECT_EQ(s.bytes_total, 1800u);
  EXPECT_EQ(s.bytes_done, 1800u);
  EXPECT_FALSE(s.Finished());
  l.Finish(&a);
  l.Finish(&c);
  s = l.Read();
  EXPECT_EQ(s.files_done, 3);
  EXPECT_TRUE(s.Finished());
  EXPECT_EQ(s.bytes_done, s.bytes_total);
}

TEST(Ledger, APlanChangedToChunksMovesTheTotalAndAFailedFileIsNeverDone) {
  delivery::Ledger l;
  l.Start();
  l.Plan(&a, 10000);
  l.Plan(&b, 200);
  l.Plan(&a, 3000);  // built from chunks: its ranges, not its archive
  EXPECT_EQ(l.Read().bytes_total, 3200u);
  l.Begin(&b, "b", 0);
  l.Reach(&b, 150);  // then b fails for good: never finished
  l.Begin(&a, "a", 0);
  l.Reach(&a, 3000);
  l.Finish(&a);
  delivery::Snapshot s = l.Read();
  EXPECT_EQ(s.files_done, 1);
  EXPECT_FALSE(s.Finished());
  EXPECT_EQ(s.bytes_done, 3150u);
}

TEST(Ledger, FourTransfersAtOnceAddUpExactly) {
  delivery::Ledger l;
  l.Start();
  std::vector<int> keys(40);
  for (int& k : keys) l.Plan(&k, 4000);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t i = static_cast<std::size_t>(t); i < keys.size(); i += 4) {
        l.Begin(&keys[i], std::to_string(i), 0);
        for (std::uint64_t p = 0; p <= 4000; p += 500) {
          l.Reach(&keys[i], p);
          delivery::Snapshot s = l.Read();
          ASSERT_LE(s.bytes_done, s.bytes_total);
          ASSERT_LE(s.files_done, s.files_total);
        }
        l.Finish(&keys[i]);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  delivery::Snapshot s = l.Read();
  EXPECT_EQ(s.files_done, 40);
  EXPECT_EQ(s.bytes_done, 160000u);
  EXPECT_EQ(s.bytes_total, 160000u);
}

}  // namespace
