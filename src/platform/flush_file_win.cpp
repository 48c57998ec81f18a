#include <windows.h>

#include "platform/flush_file.h"

namespace platform {

bool FlushFileAt(const std::string& path) {
  // FlushFileBuffers needs write access; every sharing is offered so that a
  // reader of the file (a scanner) does not make the flush fail.
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = ::FlushFileBuffers(file) != 0;
  ::CloseHandle(file);
  return ok;
}

bool FlushFolder(const std::string&) { return true; }

}  // namespace platform
