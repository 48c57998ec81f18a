#include "platform/message_box.h"

#include <atomic>

namespace platform {

int ShowDefaultMessageBox(const char* text, const char* caption, unsigned flags);

namespace {
std::atomic<MessageBoxSink*> g_sink{nullptr};
}

void SetMessageBoxSink(MessageBoxSink* sink) { g_sink.store(sink); }

int ShowMessageBox(const char* text, const char* caption, unsigned flags) {
  if (MessageBoxSink* sink = g_sink.load()) return sink->Show(text ? text : "", caption ? caption : "", flags);
  return ShowDefaultMessageBox(text ? text : "", caption ? caption : "", flags);
}

}  // namespace platform
