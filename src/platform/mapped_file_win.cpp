#include <windows.h>

#include "platform/mapped_file.h"

namespace platform {
namespace {

HANDLE H(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

bool MappedFile::OpenRead(const std::string& path) {
  Close();
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  file_ = reinterpret_cast<std::intptr_t>(h);
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(h, &size)) {
    Close();
    return false;
  }
  size_ = static_cast<std::uint64_t>(size.QuadPart);
  return Map(false);
}

bool MappedFile::Create(const std::string& path, std::uint64_t size) {
  Close();
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  file_ = reinterpret_cast<std::intptr_t>(h);
  size_ = size;
  // Setting the end takes the space now: a full disk fails here.
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  if (!::SetFileInformationByHandle(h, FileEndOfFileInfo, &end, sizeof end)) {
    Close();
    return false;
  }
  return Map(true);
}

bool MappedFile::Map(bool write) {
  writable_ = write;
  open_ = true;
  if (size_ == 0) return true;
  HANDLE m = ::CreateFileMappingA(H(file_), nullptr, write ? PAGE_READWRITE : PAGE_READONLY,
                                  static_cast<DWORD>(size_ >> 32), static_cast<DWORD>(size_ & 0xFFFFFFFFu), nullptr);
  if (!m) {
    Close();
    return false;
  }
  mapping_ = reinterpret_cast<std::intptr_t>(m);
  void* p = ::MapViewOfFile(m, write ? FILE_MAP_WRITE : FILE_MAP_READ, 0, 0, 0);
  if (!p) {
    Close();
    return false;
  }
  data_ = static_cast<unsigned char*>(p);
  return true;
}

bool MappedFile::Close() {
  bool ok = true;
  if (data_) {
    if (writable_) ok = ::FlushViewOfFile(data_, 0) != 0;
    ok = ::UnmapViewOfFile(data_) != 0 && ok;
  }
  if (mapping_) ::CloseHandle(H(mapping_));
  if (file_ != -1) ok = ::CloseHandle(H(file_)) != 0 && ok;
  data_ = nullptr;
  size_ = 0;
  writable_ = open_ = false;
  file_ = -1;
  mapping_ = 0;
  return ok;
}

}  // namespace platform
