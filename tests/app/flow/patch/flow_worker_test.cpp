// The patch worker over recording stand-ins: the order of its steps, the
// message of each failing step, the download attempts, the exit question
// with its hold, the close rules and the clean-up.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../ports/flow_fakes.h"
#include "app/flow/patch/engine_port.h"
#include "app/flow/patch/notice_list.h"
#include "app/flow/patch/patch_sequence.h"
#include "app/flow/patch/patch_worker.h"
#include "app/flow/run/run_controller.h"

namespace {

using flow::Outcome;
using flowtest::EventLog;

class WorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("flow_worker_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder / "Temporary ZeruVoroz");
    system.program_path = "";
    system.current = folder.string();
    engine.temporary_folder = (folder / "Temporary ZeruVoroz").string() + "/";
    // The order of the steps is the subject here: one transfer at a time.
    launcher.context().transfer_slots = 1;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  void Run() {
    launcher.Start();
    ASSERT_TRUE(log.WaitFor("close"));
  }
  int Index(const std::string& e) { return log.IndexOf(e); }

  std::filesystem::path folder;
  EventLog log;
  flowtest::FakeView view{log};
  flowtest::FakeSystem system{log};
  flowtest::FakeConfig config{log};
  flowtest::FakeEngine engine{log};
  flow::Launcher launcher{view, system, config, engine};
};

TEST_F(WorkerTest, FullPatchRunsEveryStepInOrderThenStartsTheClient) {
  Run();
  launcher.OnClose();
  std::string temp = folder.string() + "\\Temporary ZeruVoroz\\";
  const std::vector<std::string> order = {
      "eng:QueryVersions",
      "eng:SetContext",
      "eng:DownloadSmallFile:http://h/notice/delete.txt",
      "eng:ApplyDeleteList",
      "eng:DownloadSmallFile:http://h/notice/readme.txt",
      "eng:DownLoadPatchFileListInfo:http://h/lists 102",
      "eng:ParseVersionInfoText:102",
      "eng:CompareNecessaryFileList:http://h/files",
      "eng:MakeResultList_NecessaryFile",
      "eng:FindNecessaryDownloadFile",
      "status0:RT-00000016",
      "counters:2",
      "eng:DownloadPatchFile:http://h/files/Online/a.zip|a.zip",
      "eng:DownloadPatchFile:http://h/files/b.zip|b.zip",
      "status0:RT-00000022",
      "eng:UncompressDownloadFile",
      "eng:InstallExtractedFiles",
      "eng:DeleteListedFiles",
      "eng:CopyVersion",
      "eng:DeleteUnnecessaryDirectory:" + temp,
      "sleep:1000",
      "status0:RT-00000020",
      "launch",
      "close",
      "cfg:DestroyStore",
      "eng:ReleaseLists",
  };
  int last = -1;
  for (const auto& e : order) {
    int i = Index(e);
    EXPECT_GT(i, last) << e;
    last = i;
  }
  EXPECT_TRUE(view.Boxes().empty());
  EXPECT_EQ(launcher.outcome(), Outcome::kClientStarted);
  EXPECT_FALSE(launcher.context().flags.worker_running.load());
}

// A patch that replaced the running launcher hands the run to the new one,
// after the same second, instead of starting the client; a new launcher
// that cannot start leaves the run without a client, as a client that
// cannot start does.
TEST_F(WorkerTest, APatchThatReplacedTheLauncherStartsTheNewOneInsteadOfTheClient) {
  struct Case {
    bool starts;
    Outcome outcome;
  };
  for (const Case& c : {Case{true, Outcome::kLauncherRestarted}, Case{false, Outcome::kClientNotStarted}}) {
    EventLog case_log;
    flowtest::FakeView case_view{case_log};
    flowtest::FakeSystem case_system{case_log};
    flowtest::FakeConfig case_config{case_log};
    flowtest::FakeEngine case_engine{case_log};
    case_system.program_path = "";
    case_system.current = folder.string();
    case_system.launcher_starts = c.starts;
    case_engine.temporary_folder = engine.temporary_folder;
    case_engine.replaced_launcher = "C:\\Games\\Tolmark\\run.exe.next";
    flow::Launcher l{case_view, case_system, case_config, case_engine};
    l.context().transfer_slots = 1;
    l.Start();
    ASSERT_TRUE(case_log.WaitFor("close"));
    l.OnClose();
    int copied = case_log.IndexOf("eng:CopyVersion");
    int second = case_log.IndexOf("sleep:1000");
    int restart = case_log.IndexOf("restart:C:\\Games\\Tolmark\\run.exe.next");
    EXPECT_GT(second, copied);
    EXPECT_GT(restart, second);
    EXPECT_EQ(case_log.IndexOf("launch"), -1) << "the client was started by the old launcher";
    EXPECT_EQ(l.outcome(), c.outcome);
  }
}

TEST_F(WorkerTest, EachFailingStepShowsItsMessageAndNeverStartsTheClient) {
  struct Case {
    const char* step;
    const char* message;  // nullptr: no message of the worker
  };
  const Case cases[] = {
      {"SetContext", nullptr},
      {"DownloadSmallFile", nullptr},
      {"ApplyDeleteList", nullptr},
      {"DownLoadPatchFileListInfo", "Error DownLoadPatchFileListInfo()"},
      {"ParseVersionInfoText", "Error ParseVersionInfoText()"},
      {"CompareNecessaryFileList", "Error CompareNecessaryFileList()"},
      {"MakeResultList_NecessaryFile", "Error MakeResultList_NecessaryFile()"},
      {"FindNecessaryDownloadFile", "Error FindNecessaryDownloadFile()"},
      {"DownloadPatchFile", nullptr},
      {"UncompressDownloadFile", "Error UncompressDownloadFile()"},
      {"InstallExtractedFiles", "RT-00000058"},
      {"DeleteListedFiles", nullptr},
      {"CopyVersion", "Error CopyVersion()"},
  };
  for (const Case& c : cases) {
    EventLog l;
    flowtest::FakeView v{l};
    flowtest::FakeSystem s{l};
    flowtest::FakeConfig cfg{l};
    flowtest::FakeEngine e{l};
    s.program_path = "";
    s.current = folder.string();
    e.temporary_folder = engine.temporary_folder;
    e.results[c.step] = 0;
    flow::Launcher run(v, s, cfg, e);
    run.Start();
    ASSERT_TRUE(l.WaitFor("close")) << c.step;
    run.OnClose();
    auto boxes = v.Boxes();
    if (c.message) {
      ASSERT_EQ(boxes.size(), 1u) << c.step;
      EXPECT_EQ(boxes[0].text, c.message);
      EXPECT_EQ(boxes[0].caption, "Tolmark(Brelinvar) Launcher Patch");
      EXPECT_EQ(boxes[0].flags, platform::kMbIconError);
      EXPECT_GE(l.IndexOf("status0:RT-00000021"), 0) << c.step;
    } else {
      EXPECT_TRUE(boxes.empty()) << c.step;
    }
    EXPECT_EQ(l.IndexOf("launch"), -1) << c.step;
    // The version file comes last: a run that failed before it patches again.
    if (std::string(c.step) != "CopyVersion") {
      EXPECT_EQ(l.IndexOf("eng:CopyVersion"), -1) << c.step;
    }
    EXPECT_EQ(run.outcome(), Outcome::kPatchFailed) << c.step;
  }
}

TEST_F(WorkerTest, DownloadAttemptsAndTheirMessages) {
  struct Case {
    std::deque<int> results;
    int calls;
    const char* message;  // plain box after the third attempt, or nullptr
    bool ok;
  };
  const Case cases[] = {
      {{2, 2, 2}, 3, "RT-00000054", false},
      {{3, 3, 3}, 3, "RT-00000055", false},
      {{2, 3, 3}, 3, "RT-00000055", false},
      {{2, 1, 1}, 3, nullptr, true},  // second attempt of a.zip, then b.zip
      {{0}, 1, nullptr, false},       // fails at once, no retry
  };
  for (const Case& c : cases) {
    EventLog l;
    flowtest::FakeView v{l};
    flowtest::FakeSystem s{l};
    flowtest::FakeConfig cfg{l};
    flowtest::FakeEngine e{l};
    e.download_results = c.results;
    flow::LauncherContext ctx(v, s, cfg, e);
    ctx.transfer_slots = 1;  // one archive after another, in list order
    flow::PatchSequence sequence(ctx);
    EXPECT_EQ(sequence.DownloadStep(), c.ok ? 1 : 0);
    int calls = l.Count("eng:DownloadPatchFile:http://h/files/Online/a.zip|a.zip") +
                l.Count("eng:DownloadPatchFile:http://h/files/b.zip|b.zip");
    EXPECT_EQ(calls, c.calls);
    auto boxes = v.Boxes();
    if (c.message) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.message);
      EXPECT_EQ(boxes[0].flags, platform::kMbOk);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
}

TEST_F(WorkerTest, CreatePatchListKeepsNewerVersionsComparedUnsigned) {
  struct Case {
    std::int32_t local;
    std::vector<std::int32_t> server, needed;
  };
  const Case cases[] = {
      {101, {100, 101, 102, 103}, {102, 103}},
      {103, {100, 101, 102, 103}, {}},
      {0, {100, 101}, {100, 101}},
      {-5, {100, 101}, {}},  // 0xFFFFFFFB is above every server version
  };
  for (const Case& c : cases) {
    flow::LauncherContext ctx(view, system, config, engine);
    ctx.current_local_version = c.local;
    engine.versions = c.server;
    flow::PatchSequence sequence(ctx);
    EXPECT_EQ(sequence.CreatePatchList(), 1);
    EXPECT_EQ(sequence.needed_versions(), c.needed);
  }
}

TEST_F(WorkerTest, StopSeenAfterAStepShowsThatStepsMessage) {
  engine.on_step = [this](const std::string& step) {
    if (step.rfind("CompareNecessaryFileList", 0) == 0) launcher.context().flags.stop_requested.store(true);
  };
  Run();
  launcher.OnClose();
  ASSERT_EQ(view.Boxes().size(), 1u);
  EXPECT_EQ(view.Boxes()[0].text, "Error CompareNecessaryFileList()");
  EXPECT_EQ(Index("eng:MakeResultList_NecessaryFile"), -1);
  EXPECT_EQ(launcher.outcome(), Outcome::kStopped);
}

TEST_F(WorkerTest, NoticeListLinesAndColours) {
  std::string path = (folder / "readme.txt").string();
  std::ofstream(path, std::ios::binary) << "Title\n[Fixed]\nv lower\nVersion\nplain\r\n\nlast";
  flow::LauncherContext ctx(view, system, config, engine);
  ASSERT_EQ(flow::FillNoticeList(ctx, path), 1);
  const std::vector<std::pair<std::string, unsigned>> expected = {
      {"\t\t\t\t\tTitle", 0xFF0000}, {"[Fixed]", 0xFF0000}, {"v lower", 0},
      {"Version", 0xFF0000},         {"plain", 0},          {"", 0},
      {"last", 0},  // a last line without a line feed keeps its last letter
  };
  EXPECT_EQ(view.notice_lines, expected);
  EXPECT_EQ(flow::FillNoticeList(ctx, (folder / "missing.txt").string()), 0);
}

TEST_F(WorkerTest, ExitAnsweredNoHoldsTheWorkerThenLetsItFinish) {
  std::atomic<bool> in_download{false};
  std::atomic<int> steps{0};
  // Four transfers of 40 ms each: an unheld worker would start the next one
  // while the question is open.
  engine.downloads = {{"\\", "1.zip"}, {"\\", "2.zip"}, {"\\", "3.zip"}, {"\\", "4.zip"}};
  engine.on_step = [&](const std::string& step) {
    ++steps;
    if (step.rfind("DownloadPatchFile", 0) != 0) return;
    in_download = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  };
  int steps_while_held = -1;
  view.on_question = [&](const flowtest::Box& box) {
    EXPECT_EQ(box.text, "RT-00000011");
    EXPECT_EQ(box.caption, "Tolmark(Brelinvar)");
    EXPECT_EQ(box.flags, platform::kMbIconQuestion | platform::kMbYesNo | flow::kMbTopMost);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the transfer under way ends
    int before = steps.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    steps_while_held = steps.load() - before;
    return platform::kIdNo;
  };
  launcher.Start();
  while (!in_download.load()) std::this_thread::yield();
  launcher.PressExit();
  ASSERT_TRUE(log.WaitFor("close"));
  launcher.OnClose();
  EXPECT_EQ(steps_while_held, 0);
  EXPECT_EQ(log.Count("eng:DownloadPatchFile:http://h/files/4.zip|4.zip"), 1);
  EXPECT_EQ(log.Count("launch"), 1);
  EXPECT_EQ(launcher.outcome(), Outcome::kClientStarted);
}

TEST_F(WorkerTest, ExitAnsweredYesDuringADownloadStopsWithoutTheClient) {
  std::atomic<bool> in_download{false};
  engine.on_step = [&](const std::string& step) {
    if (step.rfind("DownloadPatchFile", 0) != 0) return;
    in_download = true;
    // A transfer notices the stop at its next block.
    while (!launcher.context().flags.stop_requested.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  engine.download_results = {0};
  view.on_question = [](const flowtest::Box&) { return platform::kIdYes; };
  launcher.Start();
  while (!in_download.load()) std::this_thread::yield();
  auto start = std::chrono::steady_clock::now();
  launcher.PressExit();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  ASSERT_TRUE(log.WaitFor("close"));
  EXPECT_TRUE(launcher.OnClose());
  EXPECT_EQ(log.IndexOf("launch"), -1);
  EXPECT_EQ(launcher.outcome(), Outcome::kStopped);
}

// The second between a finished patch and the client's start is part of the
// run: Exit pressed then holds the worker like at any other step, and Yes
// keeps the client from starting behind the question.
TEST_F(WorkerTest, ExitInTheLastSecondBeforeTheClientHoldsTheStart) {
  for (int answer : {platform::kIdNo, platform::kIdYes}) {
    EventLog events;
    flowtest::FakeView v(events);
    flowtest::FakeSystem sys(events);
    flowtest::FakeConfig cfg(events);
    flowtest::FakeEngine eng(events);
    sys.program_path = "";
    sys.current = folder.string();
    eng.temporary_folder = engine.temporary_folder;
    flow::Launcher l(v, sys, cfg, eng);
    std::atomic<bool> last_second{false}, question_open{false};
    sys.on_sleep = [&](unsigned ms) {
      if (ms != 1000) return;
      last_second = true;
      // The second ends while the question is still open.
      while (!question_open.load()) std::this_thread::yield();
    };
    bool started_while_asked = true;
    v.on_question = [&](const flowtest::Box& box) {
      EXPECT_EQ(box.text, "RT-00000011");
      question_open = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      started_while_asked = events.IndexOf("launch") >= 0 || events.IndexOf("status0:RT-00000020") >= 0;
      return answer;
    };
    l.Start();
    while (!last_second.load()) std::this_thread::yield();
    l.PressExit();
    ASSERT_TRUE(events.WaitFor("close"));
    EXPECT_TRUE(l.OnClose());
    EXPECT_FALSE(started_while_asked) << "answer " << answer;
    if (answer == platform::kIdNo) {
      EXPECT_GT(events.IndexOf("launch"), events.IndexOf("box:RT-00000011"));
      EXPECT_EQ(l.outcome(), Outcome::kClientStarted);
    } else {
      EXPECT_EQ(events.IndexOf("launch"), -1);
      EXPECT_EQ(l.outcome(), Outcome::kStopped);
    }
  }
}

// Both ends of the elapsed time come from the one clock of the system: the
// download step's start and every progress report of the engine, here
// across the wrap of the 32-bit tick count.
TEST_F(WorkerTest, ElapsedTimeTakesBothTicksFromTheSystemClock) {
  const std::uint32_t start = 0xFFFFF000u;
  system.tick = start;
  engine.downloads = {{"\\", "a.zip"}};
  engine.on_step = [&](const std::string& step) {
    if (step.rfind("DownloadPatchFile", 0) != 0) return;
    system.tick = start + 65000u;  // 65 s later, past the wrap
    launcher.context().ReportFileProgress("", 500, 1000);
  };
  Run();
  launcher.OnClose();
  EXPECT_EQ(view.Elapsed(), (std::vector<std::string>{" 0: 1: 5"}));

  // The engine's own reports reach the view the same way.
  flow::EnginePort port;
  flow::LauncherContext ctx(view, system, config, port);
  port.Bind(ctx);
  system.tick = start + 3723000u;
  static_cast<PatchHost&>(port).ShowFileProgress("", 600, 1000);
  EXPECT_EQ(view.Elapsed().back(), " 1: 2: 3");
}

TEST_F(WorkerTest, ExitWithoutAWorkerAsksRunText29AndYesCloses) {
  config.group = 1;  // notice mode: no worker yet
  launcher.Start();
  view.answers = {platform::kIdNo};
  launcher.PressExit();
  EXPECT_EQ(log.IndexOf("close"), -1);
  view.on_question = [](const flowtest::Box& box) {
    EXPECT_EQ(box.text, "RT-00000029");
    return platform::kIdYes;
  };
  launcher.PressExit();
  EXPECT_GE(log.IndexOf("close"), 0);
  EXPECT_EQ(launcher.outcome(), Outcome::kClosedByUser);
}

TEST_F(WorkerTest, CloseNeedsExitPermittedAndTheCloseMessageGivesIt) {
  config.group = 1;
  launcher.Start();
  EXPECT_FALSE(launcher.OnClose());
  EXPECT_EQ(log.IndexOf("cfg:DestroyStore"), -1);
  launcher.OnCloseMessage(9);
  EXPECT_FALSE(launcher.OnClose());
  EXPECT_EQ(launcher.OnCloseMessage(flow::kCloseMessageParam), 0);
  EXPECT_GE(log.IndexOf("close"), 0);
  EXPECT_TRUE(launcher.OnClose());
  EXPECT_EQ(log.Count("cfg:DestroyStore"), 1);
  launcher.Cleanup();  // a second run finds nothing to free
  EXPECT_EQ(log.Count("cfg:DestroyStore"), 1);
}

TEST_F(WorkerTest, CloseWhileTheWorkerRunsFreesNothingBeforeItEnds) {
  std::atomic<bool> in_download{false};
  engine.on_step = [&](const std::string& step) {
    if (step.rfind("DownloadPatchFile", 0) != 0) return;
    in_download = true;
    while (!launcher.context().flags.stop_requested.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    log.Add("download-ended");
  };
  engine.download_results = {0};
  launcher.Start();
  while (!in_download.load()) std::this_thread::yield();
  launcher.OnCloseMessage(flow::kCloseMessageParam);
  EXPECT_TRUE(launcher.OnClose());
  EXPECT_LT(Index("download-ended"), Index("cfg:DestroyStore"));
  EXPECT_LT(Index("download-ended"), Index("eng:ReleaseLists"));
  EXPECT_EQ(log.IndexOf("launch"), -1);
}

TEST_F(WorkerTest, RegionChoiceRewritesTheServiceFileBeforeTheQuery) {
  config.group = 1;
  launcher.Start();
  view.region_answer = 1;
  launcher.ConfirmNotice();
  ASSERT_TRUE(log.WaitFor("close"));
  launcher.OnClose();
  EXPECT_LT(Index("enable:1027:0"), Index("region:2"));
  EXPECT_LT(Index("region:2"), Index("rewrite:101"));
  EXPECT_LT(Index("rewrite:101"), Index("eng:QueryVersions"));
  EXPECT_EQ(launcher.context().service.version_server_address, "10.0.0.2");
}

TEST_F(WorkerTest, RegionExitStopsBeforeTheQuery) {
  config.group = 1;
  launcher.Start();
  view.region_answer = -1;
  launcher.ConfirmNotice();
  ASSERT_TRUE(log.WaitFor("close"));
  launcher.OnClose();
  EXPECT_EQ(Index("eng:QueryVersions"), -1);
  EXPECT_EQ(Index("rewrite:1001"), -1);
  EXPECT_EQ(launcher.outcome(), Outcome::kStopped);
}

// The window's "Repair game files" in notice mode: the notice page goes as
// with the confirm button, and the worker takes the repair road (no delete
// list, no notes) after the region choice.
TEST_F(WorkerTest, RepairFromNoticeModeLeavesTheNoticePageAndRepairs) {
  config.group = 1;
  engine.can_repair = true;
  view.region_answer = 1;
  launcher.Start();
  EXPECT_EQ(Index("eng:QueryVersions"), -1);  // waiting in notice mode
  EXPECT_TRUE(launcher.CanStartRepair());
  ASSERT_TRUE(launcher.StartRepair());
  ASSERT_TRUE(log.WaitFor("close"));
  launcher.OnClose();
  EXPECT_TRUE(launcher.context().repair_requested);
  EXPECT_LT(Index("enable:1027:0"), Index("region:2"));
  EXPECT_LT(Index("notice-hidden"), Index("region:2"));
  EXPECT_LT(Index("region:2"), Index("eng:QueryVersions"));
  EXPECT_LT(Index("eng:QueryVersions"), Index(std::string("status0:") + flow::kRepairCheckingText));
  EXPECT_GE(Index("eng:FetchListIfPresent:http://h/lists 100"), 0);  // every version's list, not only the newer
  EXPECT_GE(Index(std::string("status0:") + flow::kRepairNothingText), 0);
  EXPECT_EQ(Index("eng:DownloadSmallFile:http://h/notice/delete.txt"), -1);
  EXPECT_EQ(Index("eng:DownloadSmallFile:http://h/notice/readme.txt"), -1);
  EXPECT_GE(Index("launch"), 0);
  EXPECT_EQ(launcher.outcome(), Outcome::kClientStarted);
}

// While a worker runs (and after it has run) the menu entry does nothing:
// the patch goes on as a patch.
TEST_F(WorkerTest, RepairIsRefusedWhileAWorkerRuns) {
  engine.can_repair = true;
  std::atomic<bool> in_download{false}, go_on{false};
  engine.on_step = [&](const std::string& step) {
    if (step.rfind("DownloadPatchFile", 0) != 0) return;
    in_download = true;
    while (!go_on.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  launcher.Start();
  while (!in_download.load()) std::this_thread::yield();
  EXPECT_FALSE(launcher.CanStartRepair());
  EXPECT_FALSE(launcher.StartRepair());
  EXPECT_FALSE(launcher.context().repair_requested);
  go_on = true;
  ASSERT_TRUE(log.WaitFor("close"));
  EXPECT_FALSE(launcher.CanStartRepair());
  EXPECT_FALSE(launcher.StartRepair());
  launcher.OnClose();
  EXPECT_EQ(Index(std::string("status0:") + flow::kRepairCheckingText), -1);
  EXPECT_EQ(log.Count("notice-hidden"), 0);
  EXPECT_EQ(launcher.outcome(), Outcome::kClientStarted);
}

}  // namespace
