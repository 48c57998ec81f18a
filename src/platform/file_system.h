// The file calls of the patch engine. Paths are written the Windows way
// (backslashes); outside Windows they are translated, and the read-only
// attribute is modelled by the owner's write permission so that the engine's
// access-denied paths behave alike on both platforms.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace patchfs {

enum class Result { kOk, kAccessDenied, kNotFound, kFailed };

struct FileCloser {
  void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Open(const std::string& path, const char* mode);

// Flushes what `file` buffers and asks the system to start writing the
// file's data to disk without waiting for it, so that the flush before the
// installation (install/flush_pass.h) finds that done behind the unpacking
// of later files. Where the system has no such call (Windows) it only
// flushes the buffer. StartWriteBackAt does the same for a closed file.
void StartWriteBack(std::FILE* file);
void StartWriteBackAt(const std::string& path);

// Reads the whole file at `path` into the front of `bytes` (grown when too
// small, never shrunk, so that a caller reading many files keeps one
// buffer) and sets `size`, when the file holds at most `limit` bytes: with
// the fewest system calls (open, size, read, close). kTooLarge leaves
// `bytes` alone; kFailed covers a file that cannot be opened or read whole.
enum class SmallRead { kRead, kTooLarge, kFailed };
SmallRead ReadSmallFile(const std::string& path, std::uint64_t limit, std::vector<char>& bytes,
                        std::uint64_t& size);

// Plain deletion: refused (kAccessDenied) for a read-only file.
Result RemoveFile(const std::string& path);
// Creates one folder; an existing one is fine.
bool CreateFolder(const std::string& path);
// Removes an empty folder.
bool RemoveFolder(const std::string& path);

bool Exists(const std::string& path);
bool IsReadOnlyOrHidden(const std::string& path);
void ClearAttributes(const std::string& path);
void SetReadOnly(const std::string& path);

struct FolderEntry {
  std::string name;
  bool is_folder;
};
// Entries of a folder without "." and ".."; links are listed as files.
std::vector<FolderEntry> ListFolder(const std::string& folder);

// Sets creation and last-write time from a DOS date and time (local time),
// keeping the last-access time.
void SetFileDosTime(const std::string& path, std::uint32_t dos_date_time);

// True when byte `c` starts a double-byte character in the ANSI code page.
bool IsLeadByte(unsigned char c);

}  // namespace patchfs
