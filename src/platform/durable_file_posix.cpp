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
  struct stat st;
  // Read-only is modelled by the owner's write permission, as elsewhere.
  const bool exists = ::lstat(target.c_str(), &st) == 0 && !S_ISLNK(st.st_mode);
  if (exists && !(st.st_mode & S_IWUSR)) return ReplaceResult::kAccessDenied;
  const std::string source = NativePath(from);
  // A patch carries no modes: a program of the client (the launcher, the
  // game) stays runnable when its new bytes come in.
  const mode_t runnable = S_IXUSR | S_IXGRP | S_IXOTH;
  struct stat src;
  if (exists && (st.st_mode & runnable) && ::stat(source.c_str(), &src) == 0 && (src.st_mode & runnable) != (st.st_mode & runnable))
    ::chmod(source.c_str(), (src.st_mode | (st.st_mode & runnable)) & 07777);
  if (::rename(source.c_str(), target.c_str()) == 0) return ReplaceResult::kOk;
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
