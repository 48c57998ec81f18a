#include "app/flow/run/message_lane.h"

#include <chrono>

#include "app/flow/patch/transfer_order.h"
#include "app/flow/ports/view_port.h"

namespace flow {

// Every box of the platform seam comes here while the lane lives.
MessageLane::MessageLane(LauncherView& view, WorkerGate& gate, const std::atomic<bool>& stop_requested)
    : view_(view), gate_(gate), stop_requested_(stop_requested), previous_sink_(platform::SetMessageBoxSink(this)) {}

MessageLane::~MessageLane() { platform::SetMessageBoxSink(previous_sink_); }

int MessageLane::Show(const char* text, const char* caption, unsigned flags) {
  return Show(std::string(text ? text : ""), std::string(caption ? caption : ""), flags);
}

int MessageLane::Show(const std::string& text, const std::string& caption, unsigned flags) {
  TransferScope* scope = TransferScope::Current();
  if (scope && !scope->order().WaitForTurn(scope->index(), [this] { return stop_requested_.load(); }))
    return platform::NegativeAnswer(flags);
  if (!TakeTurn()) return platform::NegativeAnswer(flags);
  int answer = view_.ShowMessage(text, caption, flags);
  if (scope) scope->KeepBoxHold(gate_);  // released once its attempt has returned
  EndTurn(scope == nullptr);
  return answer;
}

int MessageLane::AskIfFree(const std::string& text, const std::string& caption, unsigned flags,
                           const std::function<void(int answer)>& settle) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_) return -1;
    open_ = true;
  }
  // The asker holds the worker itself (a hold that a close can lift), so
  // the question adds no hold of its own.
  int answer = view_.ShowMessage(text, caption, flags);
  if (settle) settle(answer);
  EndTurn(false);
  return answer;
}

// Waits for the box before to close; false when a stop came meanwhile (the
// player has said to end, and the box would speak of a run that is over).
// No lock is held while a box is open: the window thread may need to run
// a close that waits for this very thread.
bool MessageLane::TakeTurn() {
  std::unique_lock<std::mutex> lock(mutex_);
  const bool stopped_before = stop_requested_.load();
  while (open_) {
    free_.wait_for(lock, std::chrono::milliseconds(20));
    if (!stopped_before && stop_requested_.load()) return false;
  }
  open_ = true;
  lock.unlock();
  gate_.HoldForBox();
  return true;
}

void MessageLane::EndTurn(bool release_hold) {
  if (release_hold) gate_.ReleaseForBox();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
  }
  free_.notify_all();
}

}  // namespace flow
