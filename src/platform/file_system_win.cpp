/*
 * Carries out file and folder work through the ANSI Win32 calls and keeps no state between calls.
 * Failures come back as a result code, false or an empty list, while the attribute and time
 * setters drop them silently. Handles opened here belong to small scope objects, so early returns
 * need no cleanup.
 */
#include <windows.h>

#include <algorithm>

#include "platform/file_system.h"

namespace patchfs {

File Open(const std::string& path, const char* mode) { return File(std::fopen(path.c_str(), mode)); }

void StartWriteBack(std::FILE* file) { std::fflush(file); }
void StartWriteBackAt(const std::string&) {}

// `bytes` only grows, so a caller can reuse it; after a shorter file its tail still holds older
// data, and `size` tells how much counts. On kTooLarge `size` is set but `bytes` is untouched.
SmallRead ReadSmallFile(const std::string& path, std::uint64_t limit, std::vector<char>& bytes,
                        std::uint64_t& size) {
  // Shared as the C library's own opening shares a file.
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return SmallRead::kFailed;
  struct Closer {
    HANDLE h;
    ~Closer() { ::CloseHandle(h); }
  } closer{file};
  LARGE_INTEGER length;
  if (!::GetFileSizeEx(file, &length) || length.QuadPart < 0) return SmallRead::kFailed;
  size = static_cast<std::uint64_t>(length.QuadPart);
  if (size > limit) return SmallRead::kTooLarge;
  if (bytes.size() < size) bytes.resize(size);
  for (std::uint64_t done = 0; done < size;) {
    // ReadFile takes a 32-bit count, so each call asks for 1 GiB at most: 2.5 GiB goes as 1, 1 and
    // 0.5.
    DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(size - done, 1u << 30));
    DWORD got = 0;
    // Zero bytes means the file shrank after it was measured; without this test the loop would
    // never end.
    if (!::ReadFile(file, bytes.data() + done, want, &got, nullptr) || got == 0) return SmallRead::kFailed;
    done += got;
  }
  return SmallRead::kRead;
}

Result RemoveFile(const std::string& path) {
  if (::DeleteFileA(path.c_str())) return Result::kOk;
  DWORD e = ::GetLastError();
  if (e == ERROR_ACCESS_DENIED) return Result::kAccessDenied;
  if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return Result::kNotFound;
  return Result::kFailed;
}

bool CreateFolder(const std::string& path) {
  return ::CreateDirectoryA(path.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

bool RemoveFolder(const std::string& path) { return ::RemoveDirectoryA(path.c_str()) != 0; }

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsReadOnlyOrHidden(const std::string& path) {
  DWORD a = ::GetFileAttributesA(path.c_str());
  // A missing path yields INVALID_FILE_ATTRIBUTES, which has every bit set and would otherwise
  // pass for read-only and hidden.
  return a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
}

// Replaces the whole attribute set, so hidden and system go along with read-only, which makes
// DeleteFileA refuse a file.
void ClearAttributes(const std::string& path) { ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL); }

void SetReadOnly(const std::string& path) { ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY); }

namespace {

class FindHandle {
 public:
  explicit FindHandle(HANDLE h) : h_(h) {}
  // A search handle must be closed with FindClose, not CloseHandle, hence two owner classes.
  ~FindHandle() { if (h_ != INVALID_HANDLE_VALUE) ::FindClose(h_); }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

class FileHandle {
 public:
  explicit FileHandle(HANDLE h) : h_(h) {}
  ~FileHandle() { if (h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

}  // namespace

std::vector<FolderEntry> ListFolder(const std::string& folder) {
  std::vector<FolderEntry> out;
  std::string pattern = folder;
  // "data" becomes "data\*.*"; an empty folder stays "*.*", the current folder, where an added
  // separator would mean the drive's root.
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += "*.*";
  WIN32_FIND_DATAA data;
  FindHandle find(::FindFirstFileA(pattern.c_str(), &data));
  if (find.get() == INVALID_HANDLE_VALUE) return out;
  do {
    std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    // A reparse point is removed as itself, never followed.
    bool is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                     !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    out.push_back({name, is_folder});
  } while (::FindNextFileA(find.get(), &data));
  return out;
}

void SetFileDosTime(const std::string& path, std::uint32_t dos) {
  FILETIME local, utc;
  // The high word is the date, the low word the time: 0x5A216000 splits into 0x5A21 (1 January
  // 2025) and 0x6000 (12:00), in local time.
  if (!::DosDateTimeToFileTime(static_cast<WORD>(dos >> 16), static_cast<WORD>(dos & 0xFFFF), &local)) return;
  if (!::LocalFileTimeToFileTime(&local, &utc)) return;
  // Nothing is shared, so a file already open elsewhere keeps its old time.
  FileHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return;
  ::SetFileTime(file.get(), &utc, nullptr, &utc);
}

bool IsLeadByte(unsigned char c) { return ::IsDBCSLeadByte(c) != 0; }

}  // namespace patchfs
