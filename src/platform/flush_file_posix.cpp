/*
 * Opens a path read-only, flushes it through the descriptor and closes it on every return; a
 * failed open or flush gives false.
 */
#include <fcntl.h>
#include <unistd.h>

#include "platform/flush_file.h"
#include "platform/folders.h"

namespace platform {
namespace {

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool FlushData(int fd) {
#if defined(__linux__)
  return ::fdatasync(fd) == 0;
#else
  return ::fsync(fd) == 0;
#endif
}

}  // namespace

bool FlushFileAt(const std::string& path) {
  Descriptor file{::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC)};
  return file.fd >= 0 && FlushData(file.fd);
}

bool FlushFolder(const std::string& folder) {
  std::string native = NativePath(folder);
  // An empty name stands for the current folder, since open rejects an empty path.
  if (native.empty()) native = ".";
  Descriptor dir{::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  return dir.fd >= 0 && ::fsync(dir.fd) == 0;
}

}  // namespace platform
