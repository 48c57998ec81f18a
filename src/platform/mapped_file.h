// A whole file mapped into memory: the reference of a binary delta and the
// file it builds are read and written through the system's page cache, so
// a delta over a file of several GiB holds no copy of it in the process
// (pages are read on touch and given back under pressure). Read maps an
// existing file; Create makes (or cuts) the file at exactly `size` bytes
// and maps it writable. An empty file maps to no bytes (data() is null).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile() { Close(); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool OpenRead(const std::string& path);
  bool Create(const std::string& path, std::uint64_t size);
  // Writes the mapped pages back to the file (not yet to the disk) and
  // unmaps it; false when the pages could not be written.
  bool Close();

  const unsigned char* data() const { return data_; }
  unsigned char* writable() { return writable_ ? data_ : nullptr; }
  std::uint64_t size() const { return size_; }
  bool IsOpen() const { return open_; }

 private:
  bool Map(bool write);

  unsigned char* data_ = nullptr;
  std::uint64_t size_ = 0;
  bool writable_ = false;
  bool open_ = false;
  std::intptr_t file_ = -1;     // a descriptor, or a Windows HANDLE
  std::intptr_t mapping_ = 0;   // the Windows mapping object; unused elsewhere
};

}  // namespace platform
