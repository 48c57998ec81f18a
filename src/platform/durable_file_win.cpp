#include <windows.h>
#include <io.h>

#include <cstdio>

#include "platform/durable_file.h"

namespace platform {

ReplaceResult MoveFileOver(const std::string& from, const std::string& to) {
  // One step on the same volume; WRITE_THROUGH returns only once the move
  // is on the disk.
  if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return ReplaceResult::kOk;
  DWORD e = ::GetLastError();
  if (e == ERROR_ACCESS_DENIED) return ReplaceResult::kAccessDenied;
  if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return ReplaceResult::kNotFound;
  return ReplaceResult::kFailed;
}

bool FlushToDisk(std::FILE* file) { return std::fflush(file) == 0 && ::_commit(::_fileno(file)) == 0; }

std::int64_t SystemFreeDiskBytes(const std::string& folder) {
  ULARGE_INTEGER available;
  if (!::GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr)) return -1;
  return static_cast<std::int64_t>(available.QuadPart);
}

}  // namespace platform
