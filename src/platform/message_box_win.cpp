/*
 * Shows the box through MessageBoxA without an owner and returns its answer unchanged.
 */
#include <windows.h>

namespace platform {

int ShowDefaultMessageBox(const char* text, const char* caption, unsigned flags) {
  return MessageBoxA(nullptr, text, caption, flags);
}

}  // namespace platform
