// Holds the patch worker and its transfer threads while the exit question
// or any other message box is open. They only ever wait here, at their
// yield points and between blocks, so none is stopped inside a platform
// call or while it owns something the window thread needs.
#pragma once

#include <condition_variable>
#include <mutex>

namespace flow {

class WorkerGate {
 public:
  WorkerGate() = default;
  WorkerGate(const WorkerGate&) = delete;
  WorkerGate& operator=(const WorkerGate&) = delete;

  // The exit question's hold; Release also frees a worker that a close
  // must wait for.
  void Hold();
  void Release();
  // A message box's hold, one per open box: the thread that shows the box
  // never passes the gate while it is open, the others wait for it.
  void HoldForBox();
  void ReleaseForBox();
  // Returns at once unless held; then waits until every hold is gone.
  void Pass();
  bool IsHeld();

 private:
  bool HeldLocked() const { return held_ || box_holds_ > 0; }

  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  int box_holds_ = 0;
};

}  // namespace flow
