/*
 * Builds a ZIP archive through minizip, one member per Add, and reads whole files into memory. A
 * failed step clears `ok_` for good, so the result of Close covers all members added before it.
 */
#include "zip_writer.h"

#include <zip.h>

#include <cstdio>
#include <ctime>

ZipWriter::ZipWriter(const std::string& path) : zip_(zipOpen(path.c_str(), APPEND_STATUS_CREATE)) {}

// Finishes an archive the caller left open. After an explicit Close the handle is null and this
// does nothing.
ZipWriter::~ZipWriter() { Close(); }

bool ZipWriter::Add(const std::string& name, const std::string& data, bool deflate) {
  if (!zip_) return false;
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
  // struct tm counts years from 1900, while minizip takes the full year; months start at 0 in
  // both.
  info.tmz_date.tm_year = tm.tm_year + 1900;
  int method = deflate ? Z_DEFLATED : 0;
  int level = deflate ? Z_DEFAULT_COMPRESSION : 0;
  if (zipOpenNewFileInZip(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level) != ZIP_OK)
    return ok_ = false;
  if (!data.empty() && zipWriteInFileInZip(zip_, data.data(), static_cast<unsigned>(data.size())) != ZIP_OK) ok_ = false;
  if (zipCloseFileInZip(zip_) != ZIP_OK) ok_ = false;
  return ok_;
}

bool ZipWriter::Close() {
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
  // fread returns 0 both at the end of the file and on an error, and only ferror tells them apart.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}
