// A file read and written at explicit offsets, never through a shared file
// position, so that several threads may write their own parts of one file
// at once (pread/pwrite, or ReadFile/WriteFile with an offset). 64-bit
// offsets and sizes on both platforms: a client file may pass 2 GiB.
// Paths are written the Windows way, as everywhere in the launcher.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class PositionalFile {
 public:
  enum class Mode {
    kRead,    // an existing file; others may read and write it meanwhile
    kUpdate,  // opened for reading and writing, created when missing, kept as it is
  };

  PositionalFile() = default;
  ~PositionalFile() { Close(); }
  PositionalFile(const PositionalFile&) = delete;
  PositionalFile& operator=(const PositionalFile&) = delete;
  PositionalFile(PositionalFile&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
  PositionalFile& operator=(PositionalFile&& other) noexcept;

  // False when the file cannot be opened (then the object stays closed).
  bool Open(const std::string& path, Mode mode);
  void Close();
  bool IsOpen() const { return handle_ != kNone; }

  // The file's size; -1 when unknown.
  std::int64_t Size() const;
  // Cuts or extends (with zeros) the file to `size` bytes.
  bool Resize(std::uint64_t size);
  // Exactly `size` bytes at `offset`; false on an error or when the file
  // ends first.
  bool ReadAt(std::uint64_t offset, void* data, std::size_t size) const;
  // Up to `size` bytes at `offset`: the count read (less only at the end of
  // the file), -1 on an error.
  std::int64_t ReadSomeAt(std::uint64_t offset, void* data, std::size_t size) const;
  bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
  // Asks the system to put every written byte on the disk.
  bool FlushToDisk();
  // Asks the system to start writing `length` bytes at `offset` to the disk
  // and returns at once, where it can (Linux); elsewhere it does nothing.
  void StartWriteBack(std::uint64_t offset, std::uint64_t length);

 private:
  // One call of the system at `offset`, which ReadSomeAt and WriteAt repeat
  // until all has moved: the count moved, 0 at the end of the file (or when
  // nothing was written), -1 on an error.
  std::int64_t ReadOnce(std::uint64_t offset, void* data, std::size_t size) const;
  std::int64_t WriteOnce(std::uint64_t offset, const void* data, std::size_t size);

  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;  // a descriptor, or a Windows HANDLE
};

}  // namespace platform
