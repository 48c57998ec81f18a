#include "platform/positional_file.h"

namespace platform {

namespace {

// Calls `once(done)` until `size` bytes have moved or it moves none: the
// count moved, -1 on an error.
template <class Once>
std::int64_t Repeat(std::size_t size, Once once) {
  std::size_t done = 0;
  while (done < size) {
    const std::int64_t n = once(done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

}  // namespace

PositionalFile& PositionalFile::operator=(PositionalFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    // Leaves one owner; otherwise both destructors would close the same handle.
    other.handle_ = kNone;
  }
  return *this;
}

bool PositionalFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) const {
  // A short count at the end of the file differs from size, as does -1, so both give false.
  return ReadSomeAt(offset, data, size) == static_cast<std::int64_t>(size);
}

std::int64_t PositionalFile::ReadSomeAt(std::uint64_t offset, void* data, std::size_t size) const {
  if (handle_ == kNone) return -1;
  auto* out = static_cast<unsigned char*>(data);
  return Repeat(size, [&](std::size_t done) { return ReadOnce(offset + done, out + done, size - done); });
}

bool PositionalFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (handle_ == kNone) return false;
  auto* in = static_cast<const unsigned char*>(data);
  return Repeat(size, [&](std::size_t done) { return WriteOnce(offset + done, in + done, size - done); }) ==
         static_cast<std::int64_t>(size);
}

}  // namespace platform
