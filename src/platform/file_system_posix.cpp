/*
 * Carries out the patch engine's file calls with POSIX ones, translating each path to its native
 * form first. The owner's write bit stands for the read-only attribute: IsWritable reads it,
 * RemoveFile obeys it, and SetReadOnly and ClearAttributes change it. Links are mostly examined
 * with lstat, as themselves and not as their targets.
 */
#include <sys/stat.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/file_system.h"
#include "platform/folders.h"

namespace patchfs {

namespace {

std::string Native(const std::string& path) { return platform::NativePath(path); }

// A missing path and a link both count as writable, so a caller that cares about existence must
// test it separately.
bool IsWritable(const std::string& native) {
  struct stat st;
  return ::lstat(native.c_str(), &st) != 0 || (st.st_mode & S_IWUSR) || S_ISLNK(st.st_mode);
}

}  // namespace

File Open(const std::string& path, const char* mode) { return File(std::fopen(Native(path).c_str(), mode)); }

void StartWriteBack(std::FILE* file) {
  if (std::fflush(file) != 0) return;
#ifdef __linux__
  // Only data the kernel already has can be started, hence the fflush before. Offset 0 with length
  // 0 covers the whole file. This does not make the data durable; a real flush is still needed for
  // that.
  sync_file_range(fileno(file), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void StartWriteBackAt(const std::string& path) {
#ifdef __linux__
  int fd = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  ::close(fd);
#else
  (void)path;
#endif
}

SmallRead ReadSmallFile(const std::string& path, std::uint64_t limit, std::vector<char>& bytes,
                        std::uint64_t& size) {
  int fd = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SmallRead::kFailed;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // Asking the open descriptor ties size and type to the file being read, even if the path is
  // replaced meanwhile.
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return SmallRead::kFailed;
  size = static_cast<std::uint64_t>(st.st_size);
  if (size > limit) return SmallRead::kTooLarge;
  // Bytes past `size` may be left from an earlier file, so callers must go by `size` and not by
  // bytes.size().
  if (bytes.size() < size) bytes.resize(size);
  for (std::uint64_t done = 0; done < size;) {
    // A read may return less than asked for, so the loop goes on from `done`.
    ssize_t n = ::read(fd, bytes.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return SmallRead::kFailed;  // shortened since its size was taken
    done += static_cast<std::uint64_t>(n);
  }
  return SmallRead::kRead;
}

Result RemoveFile(const std::string& path) {
  std::string native = Native(path);
  struct stat st;
  if (::lstat(native.c_str(), &st) != 0) return Result::kNotFound;
  // unlink looks at the folder's permissions and not the file's, so without this test a read-only
  // file would be deleted.
  if (S_ISDIR(st.st_mode) || !IsWritable(native)) return Result::kAccessDenied;
  return ::unlink(native.c_str()) == 0 ? Result::kOk : Result::kFailed;
}

bool CreateFolder(const std::string& path) {
  std::string native = Native(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  if (::mkdir(native.c_str(), 0755) == 0) return true;
  struct stat st;
  // EEXIST is also reported for a plain file, so the type is checked; stat follows links, so a
  // link to a folder will do.
  return errno == EEXIST && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFolder(const std::string& path) { return ::rmdir(Native(path).c_str()) == 0; }

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(Native(path).c_str(), &st) == 0;
}

bool IsReadOnlyOrHidden(const std::string& path) {
  std::string native = Native(path);
  return Exists(path) && !IsWritable(native);
}

void ClearAttributes(const std::string& path) {
  std::string native = Native(path);
  struct stat st;
  // chmod follows links, so the S_ISREG test on the lstat result keeps a link's target from being
  // changed.
  if (::lstat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::chmod(native.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

void SetReadOnly(const std::string& path) {
  std::string native = Native(path);
  struct stat st;
  if (::stat(native.c_str(), &st) == 0) ::chmod(native.c_str(), st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) & 07777);
}

std::vector<FolderEntry> ListFolder(const std::string& folder) {
  std::vector<FolderEntry> out;
  std::string native = Native(folder);
  DIR* dir = ::opendir(native.c_str());
  if (!dir) return out;
  if (!native.empty() && native.back() != '/') native += '/';
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    bool is_folder = ::lstat((native + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    out.push_back({name, is_folder});
  }
  ::closedir(dir);
  return out;
}

// Unpacks the fields from the top bits down: 0x58219000 gives year 44 + 80 = 124 (2024), month 1 -
// 1 = 0, day 1 and hour 18, thus 1 January 2024, 18:00. Seconds are stored halved, so odd ones
// cannot occur. Only the last-write time is set.
void SetFileDosTime(const std::string& path, std::uint32_t dos) {
  std::tm tm{};
  tm.tm_year = static_cast<int>((dos >> 25) & 0x7F) + 80;
  tm.tm_mon = static_cast<int>((dos >> 21) & 0x0F) - 1;
  tm.tm_mday = static_cast<int>((dos >> 16) & 0x1F);
  tm.tm_hour = static_cast<int>((dos >> 11) & 0x1F);
  tm.tm_min = static_cast<int>((dos >> 5) & 0x3F);
  tm.tm_sec = static_cast<int>((dos & 0x1F) * 2);
  // Lets mktime work out whether daylight saving applied on that date.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  // A time that mktime cannot represent leaves the file's times alone.
  if (t == static_cast<std::time_t>(-1)) return;
  struct timespec times[2];
  times[0].tv_nsec = UTIME_OMIT;
  times[0].tv_sec = 0;
  times[1].tv_sec = t;
  times[1].tv_nsec = 0;
  ::utimensat(AT_FDCWD, Native(path).c_str(), times, 0);
}

bool IsLeadByte(unsigned char) { return false; }

}  // namespace patchfs
