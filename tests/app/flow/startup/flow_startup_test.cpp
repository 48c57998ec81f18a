// The startup sequence over recording stand-ins: its order, its messages
// and its three ways out.
#include <gtest/gtest.h>

#include "../ports/flow_fakes.h"
#include "app/flow/run/run_controller.h"
#include "app/flow/startup/command_line_key.h"
#include "app/flow/startup/safe_format.h"
#include "app/flow/startup/working_folder.h"

namespace {

using flow::Outcome;
using flowtest::EventLog;

// The log is declared before the fakes that refer to it, and the launcher after everything it
// uses, so it is destroyed first.
class StartupTest : public ::testing::Test {
 protected:
  EventLog log;
  flowtest::FakeView view{log};
  flowtest::FakeSystem system{log};
  flowtest::FakeConfig config{log};
  flowtest::FakeEngine engine{log};
  flow::Launcher launcher{view, system, config, engine};

  // Runs the startup and, when a worker was started, waits for its close request.
  void Run() {
    // A worker may still be adding events when Start returns. Waiting for "close" lets the tests
    // check the end of the log, and without a worker there is nothing to wait for. A failed wait
    // leaves only this helper, not the calling test.
    launcher.Start();
    if (launcher.context().flags.worker_running.load()) {
      ASSERT_TRUE(log.WaitFor("close"));
    }
  }
};

TEST(CommandLineKeyTest, TokensAreSeparatedByTabsAndLineFeedsOnly) {
  struct Case {
    const char* command_line;
    int result;
    bool key_empty_shown;
  };
  // Success needs two non-empty tokens. A space does not separate, so "a b" is one token and
  // fails, while repeated tabs are skipped and "\t\ta\t\tb\t" passes. A line without a second
  // token shows the message, except the wholly empty line, which fails silently.
  const Case cases[] = {
      {"", 0, false},          {"word", 0, true},      {"a b", 0, true},   {"a\tb", 1, false},
      {"\t\ta\t\tb\t", 1, false}, {"a\nb", 1, false}, {"a\t", 0, true},   {"\t\n", 0, true},
  };
  for (const Case& c : cases) {
    std::string copy;
    bool shown = false;
    int r = flow::CheckCommandLineKey(c.command_line, copy, [&](const char* text) {
      EXPECT_STREQ(text, "Key is empty.");
      shown = true;
    });
    EXPECT_EQ(r, c.result) << c.command_line;
    EXPECT_EQ(shown, c.key_empty_shown) << c.command_line;
    EXPECT_EQ(copy, c.command_line);  // the whole text, tab included
  }
}

TEST(CommandLineKeyTest, CopyKeepsAtMost1023Characters) {
  // The line is 3002 characters long. Cutting the copy to 1023 does not change the result, which
  // is still 1.
  std::string long_line = "a\t" + std::string(3000, 'b');
  std::string copy;
  EXPECT_EQ(flow::CheckCommandLineKey(long_line, copy, [](const char*) {}), 1);
  EXPECT_EQ(copy, long_line.substr(0, 1023));
}

TEST(WorkingFolderTest, DropsTheTrailingLettersOfRunExe) {
  // The folder keeps its final separator, so a file name can be appended directly. Letter case
  // does not matter, and both kinds of slash end the name.
  EXPECT_EQ(flow::WorkingFolderFromProgramPath("C:\\Games\\Tolmark\\run.exe"), "C:\\Games\\Tolmark\\");
  EXPECT_EQ(flow::WorkingFolderFromProgramPath("C:\\Games\\Tolmark\\RUN.EXE"), "C:\\Games\\Tolmark\\");
  EXPECT_EQ(flow::WorkingFolderFromProgramPath("/opt/Tolmark/run.exe"), "/opt/Tolmark/");
  // Other names mostly keep their last letters and so name no folder.
  EXPECT_EQ(flow::WorkingFolderFromProgramPath("/usr/bin/tolmark-launch"), "/usr/bin/tolmark-launch");
}

TEST(SafeFormatTest, OnlyAFormatWithOneDoubleIsFilled) {
  EXPECT_EQ(flow::FormatOneDouble("Version %.4f", 123456u / 10000.0), "Version 12.3456");
  // The doubled percent sign prints as one and does not count as a conversion. The width of 5 pads
  // 2.5 with two spaces, which follow the space already in the format.
  EXPECT_EQ(flow::FormatOneDouble("100%% %5.1f", 2.5), "100%   2.5");
  // From here on the format comes back unchanged. Passing a double to %s or %d, or too few
  // arguments, is undefined in printf, so such a text must never reach it.
  EXPECT_EQ(flow::FormatOneDouble("%s crashes", 1.0), "%s crashes");
  EXPECT_EQ(flow::FormatOneDouble("%f and %f", 1.0), "%f and %f");
  EXPECT_EQ(flow::FormatOneDouble("%d", 1.0), "%d");
  EXPECT_EQ(flow::FormatOneDouble("%n%f", 1.0), "%n%f");
  EXPECT_EQ(flow::FormatOneDouble("no conversion", 1.0), "no conversion");
}

TEST_F(StartupTest, EachSettingsFileFailureShowsItsTextAndStopsThere) {
  struct Case {
    const char* step;
    const char* text;
  };
  // The first two failures show fixed English texts; the later ones ask FormatTextMessage for a
  // key, which the fake returns behind "FMT:".
  const Case cases[] = {
      {"LoadSystemGts", "Starting Error [002]\n\n  Fail to Load < System.gts > Files!"},
      {"LoadErrorTexts", "Starting Error [002]\n\n  Fail to Load < ErrorText_Eng.dat > Files!"},
      {"ReadNationFile", "FMT:ET_FAIL_TO_LOAD_NTN"},
      {"LoadSystemGcs", "FMT:ET_FAIL_TO_LOAD_SYSTEM_GCS"},
      {"SelectSettings", "FMT:ET_FAIL_TO_SET_SETTINGS"},
      {"ReadVersionFile", "FMT:ET_FAIL_TO_READ_VERSION"},
      {"LoadRunTexts", "FMT:ET_FAIL_TO_LOAD_RUNTEXT"},
  };
  for (const Case& c : cases) {
    // Each case gets its own fakes and launcher, so the box count and the last event belong to
    // that one failure and not to an earlier pass of the loop.
    EventLog l;
    flowtest::FakeView v{l};
    flowtest::FakeSystem s{l};
    flowtest::FakeConfig cfg{l};
    flowtest::FakeEngine e{l};
    cfg.results[c.step] = 0;
    flow::Launcher run(v, s, cfg, e);
    run.Start();
    auto boxes = v.Boxes();
    ASSERT_EQ(boxes.size(), 1u) << c.step;
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, "Tolmark(Brelinvar)");
    EXPECT_EQ(boxes[0].flags, platform::kMbIconError | flow::kMbTopMost);
    EXPECT_EQ(l.Events().back(), "close") << c.step;
    EXPECT_EQ(run.outcome(), Outcome::kStartupFailed);
    // A startup that failed on its settings must not reach the version server.
    EXPECT_EQ(l.IndexOf("eng:QueryVersions"), -1);
    EXPECT_TRUE(run.context().flags.exit_permitted.load());
  }
}

TEST_F(StartupTest, MissingSystemGtsReadsNoOtherFile) {
  config.results["LoadSystemGts"] = 0;
  Run();
  EXPECT_EQ(log.IndexOf("cfg:LoadErrorTexts"), -1);
  EXPECT_EQ(log.IndexOf("cfg:ReadNationFile"), -1);
}

TEST_F(StartupTest, BackgroundFailureShowsMemoryDcMessage) {
  view.skin_ok = false;
  Run();
  ASSERT_EQ(view.Boxes().size(), 1u);
  EXPECT_EQ(view.Boxes()[0].text, "Memory DC creation failure.");
  EXPECT_EQ(view.Boxes()[0].caption, "Tolmark(Brelinvar) Patch");
  // No store was created, which shows that the skin is prepared before any settings are touched.
  EXPECT_EQ(log.IndexOf("cfg:CreateStore"), -1);
  EXPECT_EQ(log.Events().back(), "close");
}

TEST_F(StartupTest, WorkingFolderIsTheProgramsFolder) {
  Run();
  EXPECT_GE(log.IndexOf("cd:C:\\Games\\Tolmark\\"), 0);
  EXPECT_EQ(launcher.context().install_folder, "C:\\Games\\Tolmark\\");
  // The temporary folder lies inside the install folder and also ends with a separator.
  EXPECT_EQ(launcher.context().temporary_folder, "C:\\Games\\Tolmark\\Temporary ZeruVoroz\\");
}

TEST_F(StartupTest, AdminOptionsAreCheckedOnlyWhileTheMutexExists) {
  Run();
  EXPECT_GE(log.IndexOf("mutex:tm051130cat"), 0);
  EXPECT_EQ(log.IndexOf("cfg:CheckOptionFile0"), -1);
  EXPECT_EQ(launcher.context().admin_options_result, 0);
  // Both administrator messages use the caption "Tolmark", so its absence shows that neither was
  // displayed.
  for (const auto& b : view.Boxes()) EXPECT_NE(b.caption, "Tolmark");
}

TEST_F(StartupTest, AdminOptionsAcceptedForOneLevel) {
  system.mutex_existed = true;
  // Only level 1 is accepted; the other levels keep the fake's default of 0.
  config.results["CheckOptionFile1"] = 1;
  Run();
  EXPECT_EQ(launcher.context().admin_options_result, 183);
  ASSERT_FALSE(view.Boxes().empty());
  EXPECT_EQ(view.Boxes()[0].text, "Administrator Option was initialized!");
  EXPECT_EQ(view.Boxes()[0].caption, "Tolmark");
  EXPECT_EQ(view.Boxes()[0].flags, platform::kMbIconInformation | flow::kMbTopMost);
}

TEST_F(StartupTest, AdminOptionsNoneAcceptedStartsAsDefault) {
  system.mutex_existed = true;
  Run();
  EXPECT_EQ(launcher.context().admin_options_result, 0);
  ASSERT_FALSE(view.Boxes().empty());
  EXPECT_EQ(view.Boxes()[0].text, "Fail to load admin options!\n\nTolmark will be started as default option.");
  // With none accepted, the three levels are asked three times in total before the default start
  // is announced.
  EXPECT_EQ(log.Count("cfg:CheckOptionFile0") + log.Count("cfg:CheckOptionFile1") + log.Count("cfg:CheckOptionFile2"), 3);
}

TEST_F(StartupTest, NoMatchingServiceClosesWithoutAMessageOfItsOwn) {
  // The settings files load normally here; the failure comes from the service lookup, which ends
  // the startup before the registry is written.
  config.results["FindService"] = 0;
  Run();
  EXPECT_TRUE(view.Boxes().empty());
  EXPECT_EQ(log.Events().back(), "close");
  EXPECT_EQ(launcher.outcome(), Outcome::kStartupFailed);
  EXPECT_EQ(log.IndexOf("registry"), -1);
}

TEST_F(StartupTest, ServerGroupWithoutServicesFails) {
  config.group = 1;
  config.services.clear();
  Run();
  EXPECT_EQ(launcher.outcome(), Outcome::kStartupFailed);
}

TEST_F(StartupTest, ServerGroupShowsTheNoticePageInsteadOfQuerying) {
  config.group = 1;
  Run();
  const auto& s = launcher.context().service;
  // All buttons of the service get the same word on a server group, whatever the service type.
  for (auto w : s.button_words) EXPECT_EQ(w, 3u);
  EXPECT_EQ(s.install_path_item_name, "InstallPath");
  EXPECT_GE(log.IndexOf("notice:RT-00000035"), 0);
  EXPECT_GE(log.IndexOf("show:1019:0"), 0);
  EXPECT_EQ(log.IndexOf("eng:QueryVersions"), -1);
  EXPECT_EQ(log.IndexOf("patches"), -1);
  // The launcher stays open on the notice page. No worker was started either, so Run returns
  // without waiting for a close.
  EXPECT_EQ(log.IndexOf("close"), -1);
}

TEST_F(StartupTest, KeyRequiredAndEmptyCommandLineOpensReturnPageSilently) {
  // This setting makes the key check apply with nation 82. The command line is empty, the one
  // failing input that gives no message, so only the return page is opened.
  config.sv = 8;
  Run();
  EXPECT_TRUE(view.Boxes().empty());
  EXPECT_GE(log.IndexOf("open:http://return.example/"), 0);
  EXPECT_EQ(log.Events().back(), "close");
  EXPECT_EQ(log.IndexOf("eng:QueryVersions"), -1);
}

TEST_F(StartupTest, KeyRequiredAndOneWordShowsKeyIsEmptyFirst) {
  config.sv = 8;
  system.command_line = "word";
  Run();
  ASSERT_EQ(view.Boxes().size(), 1u);
  EXPECT_EQ(view.Boxes()[0].text, "Key is empty.");
  EXPECT_EQ(view.Boxes()[0].flags, platform::kMbOk);
  // The user has to see the reason before the page opens, so the order matters as well as the
  // presence of both events.
  EXPECT_LT(log.IndexOf("box:Key is empty."), log.IndexOf("open:http://return.example/"));
}

TEST_F(StartupTest, JapanKeyBitAppliesOnlyToNation81) {
  config.sv = 4;
  Run();  // nation 82: no check
  EXPECT_EQ(log.IndexOf("open:http://return.example/"), -1);

  // The fixture's launcher has already run, so the nation 81 half needs its own fakes and an empty
  // log.
  EventLog l;
  flowtest::FakeView v{l};
  flowtest::FakeSystem s{l};
  flowtest::FakeConfig cfg{l};
  flowtest::FakeEngine e{l};
  cfg.sv = 4;
  cfg.nation = 81;
  // Two tokens with a tab between them satisfy the check, so the return page stays closed and the
  // whole line is kept for the client.
  s.command_line = "a\tb";
  flow::Launcher run(v, s, cfg, e);
  run.Start();
  EXPECT_EQ(l.IndexOf("open:http://return.example/"), -1);
  EXPECT_EQ(run.context().command_line_copy, "a\tb");
}

TEST_F(StartupTest, UpToDateStartsTheClientWithoutAWorker) {
  // The latest version equals the local 101, so there is nothing to patch and the client starts
  // directly from the startup.
  engine.queries = {{1, 101, 100}};
  Run();
  EXPECT_GE(log.IndexOf("status0:RT-00000061"), 0);
  EXPECT_EQ(log.Count("launch"), 1);
  EXPECT_EQ(log.Events().back(), "close");
  EXPECT_EQ(log.IndexOf("eng:SetContext"), -1);
  EXPECT_FALSE(launcher.context().flags.worker_running.load());
  EXPECT_EQ(launcher.outcome(), Outcome::kClientStarted);
  EXPECT_EQ(launcher.context().service.service_file_tag, 1001);
}

TEST_F(StartupTest, VersionQueryFailureCloses) {
  // The leading 0 is the result of the query; it fails, so the versions beside it do not matter.
  engine.queries = {{0, 0, 0}};
  Run();
  EXPECT_EQ(log.Events().back(), "close");
  EXPECT_EQ(launcher.outcome(), Outcome::kVersionQueryFailed);
  EXPECT_EQ(log.IndexOf("launch"), -1);
}

TEST_F(StartupTest, OlderThanTheOldestWarnsTwiceAndClosesWithoutPatching) {
  // Version 90 is below the oldest patchable version, 100, on both queries, since the fake repeats
  // its default answer. Each query leads to one warning.
  config.version = 90;
  Run();
  int old_boxes = 0;
  for (const auto& b : view.Boxes()) {
    if (b.caption == "Old Version") {
      ++old_boxes;
      EXPECT_EQ(b.text, "RT-00000074");
      EXPECT_EQ(b.flags, platform::kMbOk);
    }
  }
  EXPECT_EQ(old_boxes, 2);
  EXPECT_EQ(log.Count("eng:QueryVersions"), 2);
  // The delete list is never fetched, so no patching began.
  EXPECT_EQ(log.IndexOf("eng:DownloadSmallFile:http://h/notice/delete.txt"), -1);
  EXPECT_EQ(log.IndexOf("launch"), -1);
  EXPECT_EQ(launcher.outcome(), Outcome::kOldVersion);
  EXPECT_EQ(launcher.context().current_local_version, 0);
}

TEST_F(StartupTest, NewerThanTheLatestStartsTheClientFromTheWorker) {
  // Version 105 is above the latest, 102. Unlike the equal case this goes through the worker,
  // which starts the client without fetching the delete list.
  config.version = 105;
  Run();
  EXPECT_GE(log.IndexOf("show:1006:0"), 0);
  EXPECT_EQ(log.Count("launch"), 1);
  EXPECT_EQ(log.IndexOf("eng:DownloadSmallFile:http://h/notice/delete.txt"), -1);
  EXPECT_EQ(launcher.outcome(), Outcome::kClientStarted);
}

}  // namespace
