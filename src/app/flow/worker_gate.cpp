#include "app/flow/worker_gate.h"

namespace flow {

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

void WorkerGate::Pass() {
  std::unique_lock<std::mutex> lock(mutex_);
  released_.wait(lock, [this] { return !held_; });
}

bool WorkerGate::IsHeld() {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_;
}

}  // namespace flow
