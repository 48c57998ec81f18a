#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/folders.h"
#include "platform/positional_file.h"

namespace platform {

bool PositionalFile::Open(const std::string& path, Mode mode) {
  // The earlier file is given up first, so a failed open leaves the object closed.
  Close();
  int flags = mode == Mode::kRead ? O_RDONLY : O_RDWR | O_CREAT;
  int fd = ::open(NativePath(path).c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st;
  // A folder opens for reading on POSIX systems; it is no file to read here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  handle_ = fd;
  return true;
}

void PositionalFile::Close() {
  if (handle_ != kNone) ::close(static_cast<int>(handle_));
  handle_ = kNone;
}

std::int64_t PositionalFile::Size() const {
  struct stat st;
  if (handle_ == kNone || ::fstat(static_cast<int>(handle_), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool PositionalFile::Resize(std::uint64_t size) {
  return handle_ != kNone && ::ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) == 0;
}

std::int64_t PositionalFile::ReadOnce(std::uint64_t offset, void* data, std::size_t size) const {
  ssize_t n;
  do {
    n = ::pread(static_cast<int>(handle_), data, size, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  return n;
}

std::int64_t PositionalFile::WriteOnce(std::uint64_t offset, const void* data, std::size_t size) {
  ssize_t n;
  do {
    n = ::pwrite(static_cast<int>(handle_), data, size, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  return n;
}

bool PositionalFile::FlushToDisk() { return handle_ != kNone && ::fsync(static_cast<int>(handle_)) == 0; }

void PositionalFile::StartWriteBack(std::uint64_t offset, std::uint64_t length) {
#ifdef __linux__
  if (handle_ != kNone)
    ::sync_file_range(static_cast<int>(handle_), static_cast<off_t>(offset), static_cast<off_t>(length),
                      SYNC_FILE_RANGE_WRITE);
#else
  (void)offset, (void)length;
#endif
}

}  // namespace platform
