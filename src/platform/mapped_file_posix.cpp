#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folders.h"
#include "platform/mapped_file.h"

namespace platform {

bool MappedFile::OpenRead(const std::string& path) {
  Close();
  int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  file_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  return Map(false);
}

bool MappedFile::Create(const std::string& path, std::uint64_t size) {
  Close();
  int fd = ::open(NativePath(path).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  file_ = fd;
  size_ = size;
  // Blocks are taken now, so that a full disk fails here and not as a
  // fault on a page written later.
  if (size > 0 && ::posix_fallocate(fd, 0, static_cast<off_t>(size)) != 0) {
    Close();
    return false;
  }
  return Map(true);
}

bool MappedFile::Map(bool write) {
  writable_ = write;
  open_ = true;
  if (size_ == 0) return true;
  void* p = ::mmap(nullptr, size_, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, static_cast<int>(file_), 0);
  if (p == MAP_FAILED) {
    Close();
    return false;
  }
  data_ = static_cast<unsigned char*>(p);
  // Both the reference and the result are walked front to back.
  ::madvise(p, size_, MADV_SEQUENTIAL);
  return true;
}

bool MappedFile::Close() {
  bool ok = true;
  if (data_) {
    if (writable_) ok = ::msync(data_, size_, MS_ASYNC) == 0;
    ok = ::munmap(data_, size_) == 0 && ok;
  }
  if (file_ >= 0) ok = ::close(static_cast<int>(file_)) == 0 && ok;
  data_ = nullptr;
  size_ = 0;
  writable_ = open_ = false;
  file_ = -1;
  return ok;
}

}  // namespace platform
