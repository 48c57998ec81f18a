// A registry sink for tests: keeps every write instead of touching the system.
#pragma once

#include <mutex>
#include <vector>

#include "platform/registry.h"

namespace platform {

class RegistryRecorder : public RegistrySink {
 public:
  RegistryRecorder() { SetRegistrySink(this); }
  ~RegistryRecorder() override { SetRegistrySink(nullptr); }
  RegistryRecorder(const RegistryRecorder&) = delete;
  RegistryRecorder& operator=(const RegistryRecorder&) = delete;

  bool Write(const RegistryWrite& write) override {
    std::lock_guard<std::mutex> lock(mutex_);
    writes_.push_back(write);
    return true;
  }
  std::vector<RegistryWrite> Writes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<RegistryWrite> writes_;
};

}  // namespace platform
