#include <windows.h>

#include <algorithm>

#include "platform/positional_file.h"

namespace platform {
namespace {

HANDLE H(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// One ReadFile or WriteFile moves at most this much.
constexpr std::size_t kMaxCall = 1u << 30;

// The offset is split over two 32-bit fields: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  o.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return o;
}

}  // namespace

bool PositionalFile::Open(const std::string& path, Mode mode) {
  Close();
  // A file read as a seed may be open in another program; the file being
  // built is only read beside us.
  DWORD access = mode == Mode::kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  DWORD share = mode == Mode::kRead ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : FILE_SHARE_READ;
  // OPEN_ALWAYS creates a missing file but keeps the bytes of an existing one.
  DWORD disposition = mode == Mode::kRead ? OPEN_EXISTING : OPEN_ALWAYS;
  HANDLE h = ::CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

void PositionalFile::Close() {
  if (handle_ != kNone) ::CloseHandle(H(handle_));
  handle_ = kNone;
}

std::int64_t PositionalFile::Size() const {
  LARGE_INTEGER size;
  if (handle_ == kNone || !::GetFileSizeEx(H(handle_), &size)) return -1;
  return size.QuadPart;
}

bool PositionalFile::Resize(std::uint64_t size) {
  if (handle_ == kNone) return false;
  FILE_END_OF_FILE_INFO info{};
  info.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  return ::SetFileInformationByHandle(H(handle_), FileEndOfFileInfo, &info, sizeof info) != 0;
}

std::int64_t PositionalFile::ReadOnce(std::uint64_t offset, void* data, std::size_t size) const {
  OVERLAPPED o = At(offset);
  DWORD got = 0;
  if (::ReadFile(H(handle_), data, static_cast<DWORD>(std::min(size, kMaxCall)), &got, &o)) return got;
  return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

std::int64_t PositionalFile::WriteOnce(std::uint64_t offset, const void* data, std::size_t size) {
  OVERLAPPED o = At(offset);
  DWORD put = 0;
  if (::WriteFile(H(handle_), data, static_cast<DWORD>(std::min(size, kMaxCall)), &put, &o)) return put;
  return -1;
}

bool PositionalFile::FlushToDisk() { return handle_ != kNone && ::FlushFileBuffers(H(handle_)) != 0; }

void PositionalFile::StartWriteBack(std::uint64_t, std::uint64_t) {}

}  // namespace platform
