// A shell sink for tests: records every request and starts nothing.
#pragma once

#include <mutex>
#include <vector>

#include "platform/shell.h"

namespace platform {

// Installs itself as the shell sink for its lifetime and answers true to each request after
// storing a copy, so callers carry on as if it had succeeded.
class ShellRecorder : public ShellSink {
 public:
  ShellRecorder() { SetShellSink(this); }
  ~ShellRecorder() override { SetShellSink(nullptr); }
  ShellRecorder(const ShellRecorder&) = delete;
  ShellRecorder& operator=(const ShellRecorder&) = delete;

  bool Execute(const ShellRequest& request) override {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    return true;
  }
  std::vector<ShellRequest> Requests() const {
    // The copy is made under the lock, so Execute may run meanwhile.
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<ShellRequest> requests_;
};

}  // namespace platform
