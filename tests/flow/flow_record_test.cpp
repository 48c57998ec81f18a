// The signed newest-version record in the flow, over recording stand-ins:
// its newest version replaces the server's, and a refusal ends the run
// with one message before anything is patched or started.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/flow/launcher.h"
#include "app/flow/record_step.h"
#include "flow_fakes.h"

namespace {

using flow::Outcome;
using flowtest::EventLog;

class FakeRecord : public flow::RecordPort {
 public:
  explicit FakeRecord(EventLog& log) : log_(log) {}
  int result = 1;
  std::int32_t newest = 102;
  int EstablishNewest(flow::LauncherContext&, std::int32_t& latest) override {
    log_.Add("rec:Establish:" + std::to_string(latest));
    if (result) latest = newest;
    return result;
  }
  std::string NoticeAddress(const std::string& base, const std::string& name) override {
    return base + "/" + name + "." + std::to_string(newest) + ".txt";
  }

 private:
  EventLog& log_;
};

class RecordFlowTest : public ::testing::Test {
 protected:
  // The notes step reads the readme the fake engine writes here.
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("flow_record_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder / "Temporary ZeruVoroz");
    system.program_path = "";
    system.current = folder.string();
    engine.temporary_folder = (folder / "Temporary ZeruVoroz").string() + "/";
    launcher.context().transfer_slots = 1;
    launcher.context().record = &record;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  void Run() {
    launcher.Start();
    if (launcher.context().flags.worker_running.load()) ASSERT_TRUE(log.WaitFor("close"));
    launcher.Cleanup();
  }
  std::filesystem::path folder;
  EventLog log;
  flowtest::FakeView view{log};
  flowtest::FakeSystem system{log};
  flowtest::FakeConfig config{log};
  flowtest::FakeEngine engine{log};
  FakeRecord record{log};
  flow::Launcher launcher{view, system, config, engine};
};

// Freeze: the server says 101 is the newest and the client has it; the
// signed record names 102, so the client is patched, not started as it is.
TEST_F(RecordFlowTest, ServerNamingAnOlderNewestIsOverruled) {
  config.version = 101;
  engine.queries = {{1, 101, 100}};
  record.newest = 102;
  Run();
  EXPECT_EQ(log.Count("rec:Establish:101"), 2) << "after the startup's query and the worker's";
  EXPECT_GE(log.IndexOf("eng:DownloadSmallFile:http://h/notice/delete.102.txt"), 0);
  EXPECT_GE(log.IndexOf("eng:DownloadSmallFile:http://h/notice/readme.102.txt"), 0);
  EXPECT_GE(log.IndexOf("eng:CopyVersion"), 0);
  EXPECT_EQ(launcher.outcome(), Outcome::kClientStarted);
}

// Refused: one message, nothing patched or deleted, the client not started.
TEST_F(RecordFlowTest, RefusalEndsTheRunWithOneMessage) {
  config.version = 101;
  engine.queries = {{1, 102, 100}};
  record.result = 0;
  Run();
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(view.boxes[0].text, flow::kUntrustedRecordText);
  EXPECT_EQ(view.boxes[0].caption, flow::kCaptionPatch);
  EXPECT_EQ(log.Count("launch"), 0);
  EXPECT_EQ(log.IndexOf("eng:SetContext"), -1);
  EXPECT_EQ(log.IndexOf("eng:ApplyDeleteList"), -1);
  EXPECT_EQ(launcher.outcome(), Outcome::kRecordRefused);
}

TEST_F(RecordFlowTest, RefusalOfAnUpToDateClientDoesNotStartIt) {
  config.version = 102;
  engine.queries = {{1, 102, 100}};
  record.result = 0;
  Run();
  EXPECT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(log.Count("launch"), 0);
  EXPECT_EQ(launcher.outcome(), Outcome::kRecordRefused);
}

// A client older than the oldest patchable version is told so; the record
// is not needed for that and not asked for.
TEST_F(RecordFlowTest, OldVersionNeedsNoRecord) {
  config.version = 90;
  engine.queries = {{1, 102, 100}};
  Run();
  EXPECT_EQ(log.IndexOf("rec:Establish:102"), -1);
  EXPECT_EQ(launcher.outcome(), Outcome::kOldVersion);
}

}  // namespace
