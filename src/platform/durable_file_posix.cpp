/*
 * Carries out the replace, flush and free-space calls with rename, fsync and statvfs.
 */
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/durable_file.h"
#include "platform/folders.h"

namespace platform {

ReplaceResult MoveFileOver(const std::string& from, const std::string& to) {
  std::string target = NativePath(to);
  // rename asks for write permission on the folder, not the file, so it would replace a read-only
  // target without this check. A missing target passes through to the rename.
  struct stat st;
  // Read-only is modelled by the owner's write permission, as elsewhere.
  if (::lstat(target.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))
    return ReplaceResult::kAccessDenied;
  if (::rename(NativePath(from).c_str(), target.c_str()) == 0) return ReplaceResult::kOk;
  if (errno == ENOENT) return ReplaceResult::kNotFound;
  return errno == EACCES || errno == EPERM ? ReplaceResult::kAccessDenied : ReplaceResult::kFailed;
}

// fflush comes first because fsync only covers bytes that have already left the stdio buffer.
bool FlushToDisk(std::FILE* file) { return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0; }

std::int64_t SystemFreeDiskBytes(const std::string& folder) {
  struct statvfs v;
  if (::statvfs(NativePath(folder).c_str(), &v) != 0) return -1;
  // Blocks times block size: 1000 blocks of 4096 give 4,096,000 bytes.
  return static_cast<std::int64_t>(v.f_bavail) * static_cast<std::int64_t>(v.f_frsize);
}

}  // namespace platform
