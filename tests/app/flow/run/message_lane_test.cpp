// The one path of every box: one box at a time, the engine's boxes (through
// the platform seam) included; the exit question never waits for another
// box; a box that waited while the question got its Yes is not shown.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../ports/flow_fakes.h"
#include "app/flow/run/run_context.h"
#include "platform/message_box.h"

namespace {

using std::chrono::milliseconds;

// The log comes first because the fakes keep references to it, and the context last because it is
// built from the fakes; destruction then runs in the opposite order.
struct LaneRig {
  flowtest::EventLog log;
  flowtest::FakeView view{log};
  flowtest::FakeSystem system{log};
  flowtest::FakeConfig config{log};
  flowtest::FakeEngine engine{log};
  flow::LauncherContext ctx{view, system, config, engine};
};

TEST(MessageLaneTest, BoxesFromEveryThreadAndTheEngineComeOneAtATime) {
  LaneRig rig;
  std::atomic<int> open{0}, most{0};
  // Counts the boxes open at the same moment and keeps the highest count. The 20 ms pause holds
  // each box long enough for the other threads to overlap it if nothing kept them apart.
  rig.view.on_box = [&](const flowtest::Box&) {
    most = std::max(most.load(), ++open);
    std::this_thread::sleep_for(milliseconds(20));
    --open;
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      // Two threads use the platform call and two the flow context, so both entrances compete for
      // the same lane.
      if (i % 2) platform::ShowMessageBox("engine", "Tolmark(Brelinvar) Patch", platform::kMbOk);
      else rig.ctx.Message("flow", "Tolmark(Brelinvar) Launcher Patch", platform::kMbOk);
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(rig.view.Boxes().size(), 4u) << "the engine's boxes reach the view through the lane";
  EXPECT_EQ(most.load(), 1);
}

TEST(MessageLaneTest, TheQuestionIsNotAskedUnderAnotherBox) {
  LaneRig rig;
  std::atomic<bool> box_open{false};
  int asked = 0;
  rig.view.on_box = [&](const flowtest::Box&) {
    box_open = true;
    std::this_thread::sleep_for(milliseconds(200));
  };
  std::thread worker([&] { rig.ctx.Message("failure", "c", platform::kMbOk); });
  while (!box_open) std::this_thread::sleep_for(milliseconds(1));
  // The worker's box is still open for its 200 ms, so the question is refused with -1 instead of
  // waiting.
  asked = rig.ctx.boxes.AskIfFree("quit?", "c", platform::kMbYesNo, nullptr);
  worker.join();
  EXPECT_EQ(asked, -1);
  EXPECT_EQ(rig.view.Boxes().size(), 1u);
  EXPECT_FALSE(rig.ctx.gate.IsHeld()) << "every hold ends with its box";
}

TEST(MessageLaneTest, ABoxThatWaitedForTheQuestionIsDroppedAfterYes) {
  for (int answer : {platform::kIdYes, platform::kIdNo}) {
    LaneRig rig;
    std::thread worker;
    // The worker sends its box while the question is open, and the 100 ms give it time to start
    // waiting behind it.
    rig.view.on_question = [&](const flowtest::Box&) {
      worker = std::thread([&] { rig.ctx.Message("late failure", "c", platform::kMbOk); });
      std::this_thread::sleep_for(milliseconds(100));
      return answer;
    };
    // Yes raises the stop flag, so the waiting box is dropped and one box remains. After No it is
    // shown, making two.
    rig.ctx.boxes.AskIfFree("quit?", "c", platform::kMbYesNo, [&](int a) {
      if (a == platform::kIdYes) rig.ctx.flags.stop_requested.store(true);
    });
    worker.join();
    std::vector<flowtest::Box> boxes = rig.view.Boxes();
    ASSERT_EQ(boxes.size(), answer == platform::kIdYes ? 1u : 2u) << answer;
    EXPECT_EQ(boxes[0].text, "quit?");
  }
}

}  // namespace
