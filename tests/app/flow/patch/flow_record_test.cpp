// The signed newest-version record in the flow, over recording stand-ins:
// its newest version replaces the server's, and a refusal ends the run
// with one message before anything is patched or started.
#include <gtest/gtest.h>

#include <filesystem>

#include "../ports/flow_fakes.h"
#include "app/flow/patch/record_step.h"
#include "app/flow/run/run_controller.h"
#include "patch/engine/write_failure.h"

namespace {

using flow::Outcome;
using flowtest::EventLog;

class FakeRecord : public flow::RecordPort {
 public:
  explicit FakeRecord(EventLog& log) : log_(log) {}
  int result = 1;
  std::int32_t newest = 102;
  std::int32_t signed_oldest = 0;  // 0: the server's stays
  int may_play = 0;
  bool clock = false;
  int EstablishNewest(flow::LauncherContext&, std::int32_t& latest, std::int32_t& oldest) override {
    log_.Add("rec:Establish:" + std::to_string(latest));
    if (result) latest = newest;
    if (result && signed_oldest) oldest = signed_oldest;
    return result;
  }
  int MayPlayUnverified(flow::LauncherContext&, std::string* why) override {
    *why = "not the newest verified";
    return may_play;
  }
  bool ClockSuspect() const override { return clock; }
  bool disk_full = false;
  bool DiskFull() const override { return disk_full; }
  void NoteInstalled(flow::LauncherContext&, std::int32_t version) override {
    log_.Add("rec:Installed:" + std::to_string(version));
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

// "Too old" is the record's to say: a version server that names only
// versions above the client's cannot turn a current client away.
TEST_F(RecordFlowTest, TooOldIsDecidedByTheRecord) {
  config.version = 101;
  engine.queries = {{1, 201, 200}};
  record.newest = 101;
  record.signed_oldest = 100;
  Run();
  EXPECT_GE(log.IndexOf("rec:Establish:201"), 0);
  EXPECT_EQ(view.boxes.size(), 0u);
  EXPECT_EQ(log.Count("launch"), 1);
  EXPECT_GE(log.IndexOf("rec:Installed:101"), 0);
  EXPECT_EQ(launcher.outcome(), Outcome::kClientStarted);
}

TEST_F(RecordFlowTest, AClientBelowTheSignedVersionsIsStillOld) {
  config.version = 90;
  engine.queries = {{1, 102, 100}};
  record.signed_oldest = 100;
  Run();
  EXPECT_GE(log.IndexOf("rec:Establish:102"), 0);
  EXPECT_EQ(launcher.outcome(), Outcome::kOldVersion);
}

// A record that cannot be taken refuses every update, but a client that is
// exactly the newest version verified before is started, with no message.
TEST_F(RecordFlowTest, TheNewestVerifiedClientIsPlayedWhenNoUpdateCanBeChecked) {
  config.version = 102;
  engine.queries = {{1, 103, 100}};
  record.result = 0;
  record.may_play = 1;
  Run();
  EXPECT_EQ(view.boxes.size(), 0u);
  EXPECT_EQ(log.Count("launch"), 1);
  EXPECT_EQ(log.IndexOf("eng:SetContext"), -1);
  EXPECT_EQ(log.IndexOf("eng:ApplyDeleteList"), -1);
  EXPECT_EQ(launcher.outcome(), Outcome::kClientStarted);
}

TEST_F(RecordFlowTest, AClockFarOffIsNamedInTheRefusal) {
  config.version = 101;
  engine.queries = {{1, 102, 100}};
  record.result = 0;
  record.clock = true;
  Run();
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(view.boxes[0].text, flow::kUntrustedRecordClockText);
  EXPECT_EQ(log.Count("launch"), 0);
}

// A record that could not be stored because the drive is full is the
// player's to mend: the message says so and does not blame the server,
// whatever else the record's checks noted.
TEST_F(RecordFlowTest, ARecordThatCannotBeStoredOnAFullDiskSaysSo) {
  config.version = 101;
  engine.queries = {{1, 102, 100}};
  record.result = 0;
  record.disk_full = true;
  record.clock = true;
  Run();
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(view.boxes[0].text, engine::kDiskFullText);
  EXPECT_EQ(view.boxes[0].caption, flow::kCaptionPatch);
  EXPECT_EQ(log.Count("launch"), 0);
  EXPECT_EQ(log.IndexOf("eng:SetContext"), -1);
  EXPECT_EQ(launcher.outcome(), Outcome::kRecordRefused);
}

TEST_F(RecordFlowTest, APatchedClientIsNotedAsInstalled) {
  config.version = 101;
  engine.queries = {{1, 102, 100}};
  record.newest = 102;
  Run();
  EXPECT_GE(log.IndexOf("rec:Installed:102"), 0);
}

}  // namespace
