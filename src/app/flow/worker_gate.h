// Holds the patch worker while the exit question is open. The worker only
// ever waits here, at its yield points, so it is never stopped inside a
// platform call or while it owns something the window thread needs.
#pragma once

#include <condition_variable>
#include <mutex>

namespace flow {

class WorkerGate {
 public:
  WorkerGate() = default;
  WorkerGate(const WorkerGate&) = delete;
  WorkerGate& operator=(const WorkerGate&) = delete;

  void Hold();
  void Release();
  // Returns at once unless held; then waits for Release.
  void Pass();
  bool IsHeld();

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
};

}  // namespace flow
