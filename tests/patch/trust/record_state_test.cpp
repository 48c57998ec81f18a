// The stored trust state: written in one step, read back whole; an absent
// file is a launcher that trusted nothing yet, a damaged one is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "patch/trust/record_state.h"
#include "platform/folders.h"

namespace {

namespace fs = std::filesystem;

class RecordStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(platform::TempFolder()) / ("tolmark-state-" + std::to_string(std::random_device()()));
    fs::create_directories(folder_ / "Online");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  // The client folder the Windows way, as the launcher names it.
  std::string Install() const { return folder_.string() + "\\"; }
  fs::path File() const { return folder_ / "Online" / "trust.dat"; }
  fs::path folder_;
};

TEST_F(RecordStateTest, SavedStateReadsBackAndAbsentIsEmpty) {
  trust::State s;
  std::string why;
  ASSERT_EQ(trust::LoadState(Install(), &s, &why), 1) << why;
  EXPECT_EQ(s.sequence, 0u);
  s.root = 2;
  s.sequence = 41;
  s.record = crypto::Sha256Of("the record");
  s.newest = 105;
  s.issued = 1800000123;
  s.mirrors = {"http://a.example", "https://b.example/x"};
  s.keys = crypto::Sha256Of("timestamp role");
  s.keys_known = true;
  s.installed = 104;
  ASSERT_TRUE(trust::SaveState(Install(), s));
  trust::State back;
  ASSERT_EQ(trust::LoadState(Install(), &back, &why), 1) << why;
  EXPECT_TRUE(back.keys_known);
  EXPECT_EQ(back.keys, s.keys);
  EXPECT_EQ(back.installed, 104);
  EXPECT_EQ(back.root, 2u);
  EXPECT_EQ(back.sequence, 41u);
  EXPECT_EQ(back.record, s.record);
  EXPECT_EQ(back.newest, 105);
  EXPECT_EQ(back.issued, 1800000123);
  EXPECT_EQ(back.mirrors, s.mirrors);
  EXPECT_FALSE(fs::exists(File().string() + ".new"));
}

// A state written before the keys and the installed version were kept is
// still read: its keys are left to the root it names.
TEST_F(RecordStateTest, FormatOneStateIsReadWithoutKeys) {
  const std::string old = "tolmark-trust-state\t1\nroot\t2\nsequence\t9\nrecord\t" + std::string(64, '0') +
                          "\nnewest\t103\nissued\t1800000000\nmirror\thttp://a.example\n";
  trust::State s;
  std::string why;
  ASSERT_EQ(trust::ParseState(old, &s, &why), 1) << why;
  EXPECT_FALSE(s.keys_known);
  EXPECT_EQ(s.root, 2u);
  EXPECT_EQ(s.sequence, 9u);
  EXPECT_EQ(s.newest, 103);
  EXPECT_EQ(s.installed, 0);
  EXPECT_EQ(s.mirrors, std::vector<std::string>{"http://a.example"});
}

// Cutting the file short must not turn it into "nothing trusted yet".
TEST_F(RecordStateTest, DamagedStateIsRefused) {
  trust::State s;
  s.sequence = 41;
  s.newest = 105;
  std::string text = trust::FormatState(s);
  for (size_t cut : {size_t{1}, text.size() / 2, text.size() - 1}) {
    std::ofstream(File(), std::ios::binary) << text.substr(0, cut);
    trust::State back;
    std::string why;
    EXPECT_EQ(trust::LoadState(Install(), &back, &why), 0) << cut;
  }
}

}  // namespace
