#include "platform/positional_file.h"

namespace platform {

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

}  // namespace platform
