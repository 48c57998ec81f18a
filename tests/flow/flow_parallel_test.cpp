// Parallel downloads: every archive fetched once and unpacked right behind
// its own transfer, archives that share a file kept on one slot, the first
// failure reported alone and ending the other transfers, a stop ending all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "app/flow/launcher_context.h"
#include "app/flow/parallel_downloads.h"
#include "flow_fakes.h"

namespace {

using flowtest::EventLog;

// Records which slot fetched which item and when each was unpacked; a
// test decides each transfer's result.
class SlotEngine : public flowtest::FakeEngine {
 public:
  explicit SlotEngine(EventLog& log) : FakeEngine(log) {}
  struct Event {
    char kind;  // 'd' download, 'x' extraction
    int slot;
    std::size_t index;
  };
  std::function<int(int slot, std::size_t index)> fetch = [](int, std::size_t) { return 1; };

  int DownloadPatchFileOn(int slot, const std::string&, const std::string&, std::size_t index) override {
    Record({'d', slot, index});
    return fetch(slot, index);
  }
  int ExtractDownloaded(std::size_t index) override {
    Record({'x', -1, index});
    return 1;
  }
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

 private:
  void Record(const Event& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(e);
  }
  std::mutex mutex_;
  std::vector<Event> events_;
};

class ParallelTest : public ::testing::Test {
 protected:
  int Run(const std::vector<flow::DownloadItem>& items, int slots) {
    return flow::ParallelDownloads(ctx, items, "http://h/files", slots).Run();
  }
  static std::vector<flow::DownloadItem> Items(int n) {
    std::vector<flow::DownloadItem> items;
    for (int i = 0; i < n; ++i) items.push_back({"\\", "a" + std::to_string(i) + ".zip"});
    return items;
  }
  // Waits, as a real transfer reads its blocks, until the others give up.
  int WaitForTheEnd() {
    while (!ctx.flags.transfers_abandoned.load() && !ctx.StopRequested())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
  }

  EventLog log;
  flowtest::FakeView view{log};
  flowtest::FakeSystem system{log};
  flowtest::FakeConfig config{log};
  SlotEngine engine{log};
  flow::LauncherContext ctx{view, system, config, engine};
};

TEST_F(ParallelTest, EveryArchiveIsFetchedOnceAndUnpackedBehindItsTransfer) {
  std::vector<flow::DownloadItem> items = Items(9);
  items[6] = {"\\", "A1.ZIP"};  // the file of item 1 under another spelling
  for (int slots : {1, 2, 4}) {
    SCOPED_TRACE(slots);
    SlotEngine fresh{log};
    flow::LauncherContext c{view, system, config, fresh};
    ASSERT_EQ(flow::ParallelDownloads(c, items, "http://h/files", slots).Run(), 1);
    std::map<std::size_t, int> downloaded_on, downloads, extractions;
    std::vector<SlotEngine::Event> events = fresh.Events();
    for (std::size_t at = 0; at < events.size(); ++at) {
      const SlotEngine::Event& e = events[at];
      if (e.kind == 'd') {
        ++downloads[e.index];
        downloaded_on[e.index] = e.slot;
        EXPECT_GE(e.slot, 0);
        EXPECT_LT(e.slot, slots);
      } else {
        ++extractions[e.index];
        EXPECT_EQ(downloads[e.index], 1) << "unpacked before its transfer: " << e.index;
      }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(downloads[i], 1) << i;
      EXPECT_EQ(extractions[i], 1) << i;
    }
    // One file, one slot: item 6 follows item 1 on the same transfer slot.
    EXPECT_EQ(downloaded_on[6], downloaded_on[1]);
    auto at = [&](std::size_t index) {
      return std::find_if(events.begin(), events.end(),
                          [&](const SlotEngine::Event& e) { return e.kind == 'd' && e.index == index; });
    };
    EXPECT_LT(at(1), at(6));
  }
  EXPECT_TRUE(view.Boxes().empty());
}

TEST_F(ParallelTest, FirstFailureIsReportedAloneAndEndsTheOtherTransfers) {
  // Item 0 fails on every attempt; item 1 is mid-transfer and ends as the
  // engine does when told to stop; nothing after them is started.
  engine.fetch = [this](int, std::size_t index) {
    if (index == 0) return 2;
    if (index == 1) return WaitForTheEnd();
    return 1;
  };
  EXPECT_EQ(Run(Items(8), 2), 0);
  int attempts_of_0 = 0;
  for (const auto& e : engine.Events()) {
    EXPECT_LE(e.index, 1u) << "started after the failure";
    if (e.kind == 'd' && e.index == 0) ++attempts_of_0;
  }
  EXPECT_EQ(attempts_of_0, 3);
  auto boxes = view.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "RT-00000054");
  EXPECT_FALSE(ctx.flags.transfers_abandoned.load()) << "left set for the next step";
}

TEST_F(ParallelTest, AStopEndsEveryTransferWithoutAMessage) {
  engine.fetch = [this](int, std::size_t index) {
    if (index == 2) ctx.flags.stop_requested.store(true);
    return index >= 2 ? WaitForTheEnd() : 1;
  };
  EXPECT_EQ(Run(Items(12), 3), 0);
  std::size_t highest = 0;
  for (const auto& e : engine.Events()) highest = std::max(highest, e.index);
  EXPECT_LT(highest, 5u) << "transfers were started after the stop";
  EXPECT_TRUE(view.Boxes().empty());
}

}  // namespace
