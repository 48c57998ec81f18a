// The one way a box reaches the player during a run: the flow's boxes, the
// engine's (through the platform's box seam) and the exit question. Boxes
// come one at a time; while one is open every transfer waits at its next
// block, as it would with one transfer at a time; a box of a parallel
// transfer waits for its archive's turn (TransferOrder); and a box that
// was waiting while the exit question got its Yes is not shown at all.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "app/flow/run/worker_gate.h"
#include "platform/message_box.h"

namespace flow {

class LauncherView;

class MessageLane : public platform::MessageBoxSink {
 public:
  MessageLane(LauncherView& view, WorkerGate& gate, const std::atomic<bool>& stop_requested);
  ~MessageLane() override;
  MessageLane(const MessageLane&) = delete;
  MessageLane& operator=(const MessageLane&) = delete;

  // Any box, from any thread but the window's while a worker may show one:
  // the answer, or the box's negative answer when it is not shown.
  int Show(const std::string& text, const std::string& caption, unsigned flags);
  int Show(const char* text, const char* caption, unsigned flags) override;

  // The exit question, from the window thread: asked only when no other box
  // is open (the window takes no click under a box, so a press that comes
  // then is a stray one), and never waited for, since a worker's box needs
  // the window thread. `settle` runs with the answer before any waiting box
  // may appear. The caller holds the worker (WorkerGate::Hold) while it
  // asks. -1 when not asked.
  int AskIfFree(const std::string& text, const std::string& caption, unsigned flags,
                const std::function<void(int answer)>& settle);

 private:
  bool TakeTurn();
  void EndTurn(bool release_hold);

  LauncherView& view_;
  WorkerGate& gate_;
  const std::atomic<bool>& stop_requested_;
  platform::MessageBoxSink* previous_sink_;
  std::mutex mutex_;
  std::condition_variable free_;
  bool open_ = false;
};

}  // namespace flow
