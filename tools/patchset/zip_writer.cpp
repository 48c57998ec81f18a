/*
 * Writes members one after another into a ZIP archive through a single minizip handle, and reads
 * whole files into memory. Each member is opened, written in blocks and closed before the next. A
 * failed step clears ok_, which is not set again, so one bad member makes every later result
 * false, including that of Close.
 */
#include "zip_writer.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr std::size_t kBlock = 1 << 20;

// minizip hands the name it was opened with to the open call unchanged:
// here it is the path object, so that names outside the system's code page
// open on Windows too. Every other call is the C library's 64-bit one.
voidpf ZCALLBACK OpenPath(voidpf, const void* name, int mode) {
  const auto& path = *static_cast<const std::filesystem::path*>(name);
  const bool create = (mode & ZLIB_FILEFUNC_MODE_CREATE) != 0;
#ifdef _WIN32
  return _wfopen(path.c_str(), create ? L"wb" : L"r+b");
#else
  return std::fopen(path.c_str(), create ? "wb" : "r+b");
#endif
}

void* OpenZip(const std::filesystem::path& path) {
  zlib_filefunc64_def io;
  fill_fopen64_filefunc(&io);
  io.zopen64_file = OpenPath;
  // What goes in as the name is the address of the path object, which OpenPath casts back; the two
  // must change together.
  return zipOpen2_64(&path, APPEND_STATUS_CREATE, nullptr, &io);
}

zip_fileinfo Now() {
  // The zeroed dosDate makes minizip build the timestamp from tmz_date, which wants months from 0
  // but the full year.
  zip_fileinfo info{};
  std::time_t now = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &now);
#else
  localtime_r(&now, &tm);
#endif
  info.tmz_date.tm_sec = tm.tm_sec;
  info.tmz_date.tm_min = tm.tm_min;
  info.tmz_date.tm_hour = tm.tm_hour;
  info.tmz_date.tm_mday = tm.tm_mday;
  info.tmz_date.tm_mon = tm.tm_mon;
  info.tmz_date.tm_year = tm.tm_year + 1900;
  return info;
}

}  // namespace

bool NeedsZip64(std::uint64_t size) {
  // For 4,294,000,000 bytes this gives 4,295,314,646, past the limit of 4,294,967,295, so ZIP64 is
  // chosen although the size itself fits. For 4,000,000,000 it gives 4,001,224,917 and the member
  // stays plain.
  const std::uint64_t worst = size + (size >> 12) + (size >> 14) + (size >> 25) + 4096;
  return worst >= 0xFFFFFFFFull;
}

ZipWriter::ZipWriter(const std::filesystem::path& path) : zip_(OpenZip(path)) {}

ZipWriter::~ZipWriter() { Close(); }

bool ZipWriter::OpenMember(const std::string& name, std::uint64_t size, bool deflate) {
  if (!zip_) return false;
  zip_fileinfo info = Now();
  int method = deflate ? Z_DEFLATED : 0;
  int level = deflate ? Z_DEFAULT_COMPRESSION : 0;
  if (zipOpenNewFileInZip64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level,
                            NeedsZip64(size) ? 1 : 0) != ZIP_OK)
    return ok_ = false;
  return true;
}

bool ZipWriter::CloseMember() {
  // Called after a failed write too, so that an opened member does not stay open; the earlier
  // failure still decides the result.
  if (zipCloseFileInZip(zip_) != ZIP_OK) ok_ = false;
  return ok_;
}

bool ZipWriter::Add(const std::string& name, const std::string& data, bool deflate) {
  if (!OpenMember(name, data.size(), deflate)) return false;
  for (std::size_t at = 0; at < data.size() && ok_; at += kBlock) {
    const std::size_t n = std::min(kBlock, data.size() - at);
    if (zipWriteInFileInZip(zip_, data.data() + at, static_cast<unsigned>(n)) != ZIP_OK) ok_ = false;
  }
  return CloseMember();
}

bool ZipWriter::AddStream(const std::string& name, std::istream& in, std::uint64_t size,
                          crypto::Sha256Digest* sha256, bool deflate) {
  if (!OpenMember(name, size, deflate)) return false;
  std::vector<char> block(kBlock);
  crypto::Sha256 hash;
  std::uint64_t left = size;
  while (left > 0 && ok_) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), left));
    in.read(block.data(), static_cast<std::streamsize>(want));
    const std::size_t n = static_cast<std::size_t>(in.gcount());
    // Clearing ok_ also ends the loop: at the end of the input n is 0, and left would not shrink
    // any more.
    if (n != want) ok_ = false;  // the file shrank while it was read, or a read failed
    hash.Update(block.data(), n);
    if (n > 0 && zipWriteInFileInZip(zip_, block.data(), static_cast<unsigned>(n)) != ZIP_OK) ok_ = false;
    left -= n;
  }
  // A file that grew while it was read would be archived cut.
  if (ok_ && in.peek() != std::char_traits<char>::eof()) ok_ = false;
  *sha256 = hash.Final();
  return CloseMember();
}

bool ZipWriter::Close() {
  // A second call returns false even after a good first one. The destructor drops the result, so a
  // caller that needs it must call Close itself.
  if (!zip_) return false;
  if (zipClose(zip_, nullptr) != ZIP_OK) ok_ = false;
  zip_ = nullptr;
  return ok_;
}

bool ReadWholeFile(const std::string& path, std::string* data) {
  data->clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data->append(buf, n);
  // An empty file gives true with empty data; after a read error data keeps the part read so far.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}
