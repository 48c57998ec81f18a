// The guards around the installation: the pass that puts installed files
// on the disk, the wait for files another program holds, and the hand-over
// from a running launcher to the new one a patch brought.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "app/launcher_update.h"
#include "patch/install/flush_pass.h"
#include "patch/install/pending_launcher.h"
#include "patch/install/replace_check.h"

namespace {

namespace fs = std::filesystem;

TEST(FlushPass, FlushesEveryFileAndNamesTheFirstThatFailed) {
  std::mutex mutex;
  std::multiset<std::string> flushed;
  std::vector<std::string> files;
  for (int i = 0; i < 40; ++i) files.push_back("C:\\T\\f" + std::to_string(i));
  auto record = [&](const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    flushed.insert(path);
    return path != "C:\\T\\f7" && path != "C:\\T\\f30";
  };
  std::string failed;
  EXPECT_FALSE(install::FlushFiles(files, &failed, record));
  EXPECT_EQ(failed, "C:\\T\\f7") << "the first failure in the list's order, whichever thread met it";
  EXPECT_EQ(flushed, std::multiset<std::string>(files.begin(), files.end())) << "each file once, none left out";
  flushed.clear();
  files.erase(files.begin() + 7);
  files.erase(files.begin() + 29);
  EXPECT_TRUE(install::FlushFiles(files, &failed, record));
  EXPECT_TRUE(install::FlushFiles({}, &failed, record));
}

// `held_for`: how many checks of the second file find it held (-1: always).
TEST(ReplaceCheck, WaitsForAHolderThatLetsGoAndGivesUpOnOneThatDoesNot) {
  struct Case {
    int held_for;
    bool stop_after_first;
    std::string expected;
    int pauses;  // sleeps taken before the answer
  };
  const std::vector<std::string> targets = {"a", "b", "c"};
  for (const Case& c : {Case{0, false, "", 0}, Case{3, false, "", 3}, Case{-1, false, "b", 10},
                        Case{-1, true, "", 1}}) {
    int checks_of_b = 0, pauses = 0;
    install::HeldWait wait;
    wait.held = [&](const std::string& path) {
      if (path != "b") return false;
      return c.held_for < 0 || checks_of_b++ < c.held_for;
    };
    wait.sleep = [&](unsigned ms) {
      EXPECT_EQ(ms, 500u);
      ++pauses;
    };
    wait.stop = [&] { return c.stop_after_first && pauses > 0; };
    EXPECT_EQ(install::FirstHeldTarget(targets, wait), c.expected) << c.held_for;
    EXPECT_EQ(pauses, c.pauses) << c.held_for;
  }
}

TEST(PendingLauncher, NamesTheSuccessorBesideTheLauncher) {
  EXPECT_EQ(install::PendingLauncherPath("C:\\T\\run.exe"), "C:\\T\\run.exe.next");
  std::string launcher;
  EXPECT_TRUE(install::IsPendingLauncher("C:\\T\\run.exe.NEXT", &launcher));
  EXPECT_EQ(launcher, "C:\\T\\run.exe");
  EXPECT_FALSE(install::IsPendingLauncher("C:\\T\\run.exe", &launcher));
  EXPECT_FALSE(install::IsPendingLauncher(".next", &launcher));
}

class LauncherUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("launcher_update_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  void Write(const fs::path& path, const std::string& text, bool executable = false) {
    std::ofstream(path, std::ios::binary) << text;
    if (executable) fs::permissions(path, fs::perms::owner_all);
  }
  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  fs::path folder_;
};

TEST_F(LauncherUpdateTest, TheNewLauncherTakesTheLaunchersName) {
  Write(folder_ / "run.exe", "old launcher");
  Write(folder_ / "run.exe.next", "new launcher");
  app::LauncherStart start = app::BeginLauncherRun((folder_ / "run.exe.next").string(), 0);
  EXPECT_TRUE(start.go_on);
  EXPECT_EQ(start.program_path, (folder_ / "run.exe").string());
  EXPECT_EQ(Read(folder_ / "run.exe"), "new launcher");
  EXPECT_FALSE(fs::exists(folder_ / "run.exe.next"));
}

TEST_F(LauncherUpdateTest, AnOldLauncherStartsTheSuccessorItFindsAndEnds) {
#ifdef _WIN32
  GTEST_SKIP() << "the successor here is a shell script; the end-to-end cases start a real one under Wine";
#endif
  const fs::path mark = folder_ / "started";
  Write(folder_ / "run.exe", "old launcher");
  Write(folder_ / "run.exe.next", "#!/bin/sh\necho \"$@\" >'" + mark.string() + "'\n", true);
  app::LauncherStart start = app::BeginLauncherRun((folder_ / "run.exe").string(), 0);
  EXPECT_FALSE(start.go_on);
  for (int i = 0; i < 200 && !fs::exists(mark); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(mark)) << "the successor was not started";
}

TEST_F(LauncherUpdateTest, ALauncherWithoutASuccessorGoesOn) {
  Write(folder_ / "run.exe", "launcher");
  app::LauncherStart start = app::BeginLauncherRun((folder_ / "run.exe").string(), 0);
  EXPECT_TRUE(start.go_on);
  EXPECT_EQ(start.program_path, (folder_ / "run.exe").string());
  EXPECT_TRUE(app::BeginLauncherRun("", 0).go_on);
}

}  // namespace
