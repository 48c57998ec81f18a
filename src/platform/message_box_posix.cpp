#include <cstdio>

#include "platform/message_box.h"

namespace platform {

// Without a window nobody can answer: questions get the cautious answer.
int ShowDefaultMessageBox(const char* text, const char* caption, unsigned flags) {
  std::fprintf(stderr, "[%s] %s\n", caption, text);
  if ((flags & 0xF) == kMbYesNo) return kIdNo;
  if ((flags & 0xF) == kMbOkCancel) return kIdCancel;
  return kIdOk;
}

}  // namespace platform
