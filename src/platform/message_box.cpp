/*
 * Passes each box to the sink held in one atomic pointer, or to the platform's default when that
 * pointer is null.
 */
#include "platform/message_box.h"

#include <atomic>

namespace platform {

int ShowDefaultMessageBox(const char* text, const char* caption, unsigned flags);

namespace {
std::atomic<MessageBoxSink*> g_sink{nullptr};
}

MessageBoxSink* SetMessageBoxSink(MessageBoxSink* sink) { return g_sink.exchange(sink); }

int NegativeAnswer(unsigned flags) {
  // The low four bits hold the buttons: 0x24, a question icon with Yes/No, masks to 4 and gives
  // No.
  switch (flags & 0xF) {
    case kMbOk: return kIdOk;
    case kMbYesNo: return kIdNo;
    default: return kIdCancel;
  }
}

int ShowMessageBox(const char* text, const char* caption, unsigned flags) {
  if (MessageBoxSink* sink = g_sink.load()) return sink->Show(text ? text : "", caption ? caption : "", flags);
  return ShowDefaultMessageBox(text ? text : "", caption ? caption : "", flags);
}

}  // namespace platform
