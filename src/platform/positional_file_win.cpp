#include <windows.h>

#include <algorithm>

#include "platform/positional_file.h"

namespace platform {
namespace {

HANDLE H(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// One ReadFile or WriteFile moves at most this much.
constexpr std::size_t kMaxCall = 1u << 30;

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

std::int64_t PositionalFile::ReadSomeAt(std::uint64_t offset, void* data, std::size_t size) const {
  if (handle_ == kNone) return -1;
  auto* out = static_cast<unsigned char*>(data);
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED o = At(offset + done);
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(std::min(size - done, kMaxCall));
    if (!::ReadFile(H(handle_), out + done, want, &got, &o)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return static_cast<std::int64_t>(done);
}

bool PositionalFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (handle_ == kNone) return false;
  auto* in = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED o = At(offset + done);
    DWORD put = 0;
    DWORD want = static_cast<DWORD>(std::min(size - done, kMaxCall));
    if (!::WriteFile(H(handle_), in + done, want, &put, &o) || put == 0) return false;
    done += put;
  }
  return true;
}

bool PositionalFile::FlushToDisk() { return handle_ != kNone && ::FlushFileBuffers(H(handle_)) != 0; }

void PositionalFile::StartWriteBack(std::uint64_t, std::uint64_t) {}

}  // namespace platform
