#include "app/flow/run/worker_gate.h"

namespace flow {
namespace {
// Box holds taken by the calling thread: the thread whose box it was goes
// on after it (as one transfer alone would) even before its hold ends.
thread_local int t_own_box_holds = 0;
}  // namespace

void WorkerGate::Hold() {
  std::lock_guard<std::mutex> lock(mutex_);
  held_ = true;
}

void WorkerGate::Release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = false;
  }
  released_.notify_all();
}

void WorkerGate::HoldForBox() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++box_holds_;
  ++t_own_box_holds;
}

void WorkerGate::ReleaseForBox() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (box_holds_ > 0) --box_holds_;
    if (t_own_box_holds > 0) --t_own_box_holds;
  }
  released_.notify_all();
}

void WorkerGate::Pass() {
  std::unique_lock<std::mutex> lock(mutex_);
  released_.wait(lock, [this] { return !held_ && box_holds_ <= t_own_box_holds; });
}

bool WorkerGate::IsHeld() {
  std::lock_guard<std::mutex> lock(mutex_);
  return HeldLocked();
}

}  // namespace flow
