#include <windows.h>

#include "platform/named_mutex.h"

namespace platform {

bool NamedMutexExisted(const std::string& name) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
  if (!mutex) return false;
  bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  // Owned only when this call created it; releasing a foreign one just fails.
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  return existed;
}

}  // namespace platform
