// Parallel downloads keep the promises of one transfer at a time: the same
// boxes in the same order whatever the number of transfers, the first
// failure for good ending the later transfers before its box is shown,
// files shared by rows never written by two transfers at once, and the
// exit question holding every transfer until it is answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "../ports/flow_fakes.h"
#include "app/flow/patch/parallel_downloads.h"
#include "app/flow/patch/patch_sequence.h"
#include "app/flow/patch/transfer_order.h"
#include "app/flow/run/run_context.h"
#include "platform/message_box.h"

namespace {

using flowtest::EventLog;
using std::chrono::milliseconds;

constexpr char kUnverified[] = "could not be verified";

// An engine whose transfers take a few blocks (each reported, each a place
// where the flow may hold or end them) and then end as a test scripts it,
// showing the engine's own box through the platform seam as the real one does.
class ScriptedEngine : public flowtest::FakeEngine {
 public:
  explicit ScriptedEngine(EventLog& log) : FakeEngine(log) {}
  struct Attempt {
    int result = 1;
    std::string box;  // the engine's own message, "" for none
    int blocks = 3;
  };
  std::function<Attempt(std::size_t index)> script = [](std::size_t) { return Attempt{}; };
  std::set<std::size_t> unpack_fails;
  flow::LauncherContext* ctx = nullptr;

  struct Span {
    std::size_t index;
    int start, end;  // sequence numbers; end -1 while running
    bool finished;
  };

  int DownloadPatchFile(const std::string&, const std::string&, std::size_t index) override {
    std::size_t span = Begin(index);
    Attempt a = script(index);
    for (int b = 1; b <= a.blocks; ++b) {
      std::this_thread::sleep_for(milliseconds(1));
      ++blocks_;
      delivery::Snapshot progress;
      progress.file_done = static_cast<std::uint64_t>(b);
      progress.file_total = static_cast<std::uint64_t>(a.blocks);
      ctx->ReportDelivery(progress);
      if (ctx->StopRequested() || flow::CurrentTransferAbandoned()) return End(span, 0);
    }
    if (!a.box.empty()) platform::ShowMessageBox(a.box.c_str(), "Tolmark(Brelinvar) Patch", platform::kMbIconError);
    return End(span, a.result);
  }
  int ExtractDownloaded(std::size_t index) override { return unpack_fails.count(index) ? 0 : 1; }
  // Tries every archive again in list order, as the real step does, and
  // says why the first one failed.
  int UncompressDownloadFile() override {
    for (std::size_t i = 0; i < downloads.size(); ++i) {
      if (!unpack_fails.count(i)) continue;
      platform::ShowMessageBox(("RT-00000028 " + downloads[i].archive_name).c_str(), "Tolmark(Brelinvar) Patch",
                               platform::kMbIconError);
      return 0;
    }
    return 1;
  }

  std::vector<Span> Spans() {
    std::lock_guard<std::mutex> lock(mutex_);
    return spans_;
  }
  int Started() { return static_cast<int>(Spans().size()); }
  int Finished() {
    int n = 0;
    for (const Span& s : Spans()) n += s.finished;
    return n;
  }
  int Blocks() const { return blocks_.load(); }

 private:
  std::size_t Begin(std::size_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    spans_.push_back({index, ++clock_, -1, false});
    return spans_.size() - 1;
  }
  int End(std::size_t span, int result) {
    std::lock_guard<std::mutex> lock(mutex_);
    spans_[span].end = ++clock_;
    spans_[span].finished = result == 1;
    return result;
  }
  std::mutex mutex_;
  std::vector<Span> spans_;
  int clock_ = 0;
  std::atomic<int> blocks_{0};
};

std::vector<flow::DownloadItem> Items(int n) {
  std::vector<flow::DownloadItem> items;
  for (int i = 0; i < n; ++i) items.push_back({"\\", "a" + std::to_string(i) + ".zip", "a" + std::to_string(i)});
  return items;
}

// One launcher context over the scripted engine, for `slots` transfers.
struct Rig {
  explicit Rig(int slots, int items = 8) {
    engine.downloads = Items(items);
    engine.ctx = &ctx;
    ctx.transfer_slots = slots;
  }
  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const flowtest::Box& b : view.Boxes()) texts.push_back(b.text);
    return texts;
  }
  EventLog log;
  flowtest::FakeView view{log};
  flowtest::FakeSystem system{log};
  flowtest::FakeConfig config{log};
  ScriptedEngine engine{log};
  flow::LauncherContext ctx{view, system, config, engine};
};

TEST(ParallelDownloadsTest, EachFailureShowsTheBoxesOfOneTransferAtATime) {
  using Attempt = ScriptedEngine::Attempt;
  struct Case {
    const char* kind;
    std::function<Attempt(std::size_t)> script;
    std::set<std::size_t> unpack_fails;
    std::vector<std::string> boxes;
  };
  const std::string t55 = "RT-00000055";
  const std::vector<Case> cases = {
      {"server unreachable: the open fails on every attempt",
       [&](std::size_t) { return Attempt{3, t55, 0}; }, {}, {t55, t55, t55, t55}},
      {"archive 5 missing: an error page on every attempt",
       [](std::size_t i) { return i == 5 ? Attempt{2, "", 1} : Attempt{}; }, {}, {"RT-00000054"}},
      {"archive 3 does not unpack", [](std::size_t) { return Attempt{}; }, {3},
       {"RT-00000028 a3.zip", "Error UncompressDownloadFile()"}},
      {"archive 4 fails verification",
       [](std::size_t i) { return i == 4 ? Attempt{0, kUnverified, 1} : Attempt{}; }, {}, {kUnverified}},
      {"archive 6 fails at once while archive 2, slow, cannot be reached",
       [&](std::size_t i) {
         if (i == 2) return Attempt{3, t55, 20};
         return i == 6 ? Attempt{0, kUnverified, 0} : Attempt{};
       },
       {}, {t55, t55, t55, t55}},
  };
  for (const Case& c : cases) {
    for (int slots : {1, 2, 4}) {
      SCOPED_TRACE(std::string(c.kind) + ", transfers: " + std::to_string(slots));
      Rig rig(slots);
      rig.engine.script = c.script;
      rig.engine.unpack_fails = c.unpack_fails;
      EXPECT_EQ(flow::PatchSequence(rig.ctx).Run(), 0);
      EXPECT_EQ(rig.BoxTexts(), c.boxes);
    }
  }
}

TEST(ParallelDownloadsTest, FirstFailureEndsTheOthersBeforeItsBoxIsShown) {
  Rig rig(4, 16);
  rig.engine.script = [](std::size_t i) {
    return i == 0 ? ScriptedEngine::Attempt{2, "", 0} : ScriptedEngine::Attempt{1, "", 40};
  };
  int started_at_box = -1;
  bool advanced_under_box = true;
  rig.view.on_box = [&](const flowtest::Box&) {
    started_at_box = rig.engine.Started();
    int finished = rig.engine.Finished();
    std::this_thread::sleep_for(milliseconds(300));
    advanced_under_box = rig.engine.Started() != started_at_box || rig.engine.Finished() != finished;
  };
  EXPECT_EQ(flow::ParallelDownloads(rig.ctx, rig.engine.downloads, "http://h/files", 4).Run(), 0);
  EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{"RT-00000054"});
  EXPECT_FALSE(advanced_under_box) << "transfers went on while the failure's box was open";
  EXPECT_EQ(rig.engine.Started(), started_at_box) << "a transfer started after the failure";
  for (const ScriptedEngine::Span& s : rig.engine.Spans())
    EXPECT_FALSE(s.finished && s.index > 3) << "archive " << s.index << " was fetched after the failure";
}

TEST(ParallelDownloadsTest, RowsSharingAFileAreFetchedOneAfterAnother) {
  std::vector<flow::DownloadItem> items = Items(9);
  items[6] = {"\\", "A1.ZIP", "other"};    // archive of item 1, another spelling
  items[7] = {"\\", "b7.zip", "A2"};       // the file of item 2, through another archive
  items[8] = {"\\DATA\\", "a2.zip", "x"};  // another folder: shares nothing
  std::vector<std::vector<std::size_t>> after = flow::SharedFileOrder(items);
  std::vector<std::vector<std::size_t>> expected(9);
  expected[6] = {1};
  expected[7] = {2};
  EXPECT_EQ(after, expected);
  for (int slots : {2, 4}) {
    SCOPED_TRACE(slots);
    Rig rig(slots);
    rig.engine.downloads = items;
    rig.engine.script = [](std::size_t) { return ScriptedEngine::Attempt{1, "", 5}; };
    ASSERT_EQ(flow::ParallelDownloads(rig.ctx, items, "http://h/files", slots).Run(), 1);
    std::map<std::size_t, ScriptedEngine::Span> span;
    for (const ScriptedEngine::Span& s : rig.engine.Spans()) span[s.index] = s;
    ASSERT_EQ(span.size(), items.size());
    EXPECT_GT(span[6].start, span[1].end);
    EXPECT_GT(span[7].start, span[2].end);
    EXPECT_TRUE(rig.view.Boxes().empty());
  }
}

// As the exit button does: hold, ask, settle the answer, let go.
int AskExit(flow::LauncherContext& ctx) {
  ctx.gate.Hold();
  int answer = ctx.boxes.AskIfFree("RT-00000011", "Tolmark(Brelinvar)", platform::kMbYesNo, [&](int a) {
    if (a == platform::kIdYes) ctx.flags.stop_requested.store(true);
  });
  ctx.gate.Release();
  return answer;
}

TEST(ParallelDownloadsTest, TheExitQuestionHoldsEveryTransferUntilNo) {
  Rig rig(4, 12);
  rig.engine.script = [](std::size_t) { return ScriptedEngine::Attempt{1, "", 50}; };
  int before = -1, after = -1;
  rig.view.on_question = [&](const flowtest::Box&) {
    std::this_thread::sleep_for(milliseconds(100));  // the blocks in flight land
    before = rig.engine.Blocks();
    std::this_thread::sleep_for(milliseconds(2000));
    after = rig.engine.Blocks();
    return platform::kIdNo;
  };
  int result = -1;
  std::thread transfers([&] { result = flow::ParallelDownloads(rig.ctx, rig.engine.downloads, "h", 4).Run(); });
  while (rig.engine.Blocks() < 20) std::this_thread::sleep_for(milliseconds(1));
  EXPECT_EQ(AskExit(rig.ctx), platform::kIdNo);
  transfers.join();
  EXPECT_EQ(before, after) << "transfers advanced while the question was open";
  EXPECT_EQ(result, 1);
  EXPECT_EQ(rig.engine.Finished(), 12) << "every transfer resumes after No";
}

TEST(ParallelDownloadsTest, AStopEndsEveryTransferWithoutAMessage) {
  Rig rig(3, 12);
  rig.engine.script = [&](std::size_t i) {
    if (i == 2) rig.ctx.flags.stop_requested.store(true);
    return ScriptedEngine::Attempt{1, "", i >= 2 ? 20 : 1};
  };
  EXPECT_EQ(flow::ParallelDownloads(rig.ctx, rig.engine.downloads, "h", 3).Run(), 0);
  for (const ScriptedEngine::Span& s : rig.engine.Spans()) EXPECT_LT(s.index, 5u) << "started after the stop";
  EXPECT_TRUE(rig.view.Boxes().empty());
}

}  // namespace
