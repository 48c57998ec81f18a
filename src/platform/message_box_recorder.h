// A message box sink for tests: records every box and answers from a queue.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace platform {

struct RecordedBox {
  std::string text;
  std::string caption;
  unsigned flags;
};

class MessageBoxRecorder : public MessageBoxSink {
 public:
  MessageBoxRecorder() { SetMessageBoxSink(this); }
  ~MessageBoxRecorder() override { SetMessageBoxSink(nullptr); }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  // Answers given in order; when none is queued, OK for OK boxes and No or Cancel otherwise.
  void QueueAnswer(int answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(answer);
  }
  std::vector<RecordedBox> Boxes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
  }
  int Show(const char* text, const char* caption, unsigned flags) override {
    std::lock_guard<std::mutex> lock(mutex_);
    boxes_.push_back({text, caption, flags});
    if (!answers_.empty()) {
      int a = answers_.front();
      answers_.pop_front();
      return a;
    }
    if ((flags & 0xF) == kMbYesNo) return kIdNo;
    if ((flags & 0xF) == kMbOkCancel) return kIdCancel;
    return kIdOk;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedBox> boxes_;
  std::deque<int> answers_;
};

}  // namespace platform
