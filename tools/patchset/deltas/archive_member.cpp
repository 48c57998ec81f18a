/*
 * Writes the first member of a zip archive out as a plain file, streamed through ZipMemberReader
 * in pieces of at most 1 MiB, so a large member need not fit in memory. The error text is set
 * before the first step and cleared only after the last, so an early return already carries it.
 */
#include "deltas/archive_member.h"

#include <unzip.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "patch/archive/zip_member_reader.h"

namespace patchset {
namespace {

struct ZipClose {
  void operator()(void* zip) const { unzClose(zip); }
};
struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

bool Copy(ZipMemberReader& reader, std::FILE* out) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const int n = reader.Read(buffer.data(), static_cast<int>(buffer.size()));
    if (n < 0) return false;
    if (n == 0) return true;
    if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n)) return false;
  }
}

}  // namespace

bool ExtractSoleMember(const std::string& archive_path, const std::string& out_path, std::string* error) {
  *error = "cannot read the member of " + archive_path;
  std::unique_ptr<void, ZipClose> zip(unzOpen64(archive_path.c_str()));
  if (!zip || unzGoToFirstFile(zip.get()) != UNZ_OK) return false;
  unz_file_info64 info;
  char extra[256] = {};
  if (unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, extra, sizeof extra, nullptr, 0) != UNZ_OK) return false;
  // size_file_extra is the field's full length, which may exceed the 256 bytes kept here, hence
  // the smaller of the two.
  ZipMemberReader reader(zip.get(), info, extra, std::min<std::size_t>(info.size_file_extra, sizeof extra));
  if (reader.Open() != UNZ_OK) return false;
  std::unique_ptr<std::FILE, FileClose> out(std::fopen(out_path.c_str(), "wb"));
  const bool copied = out && Copy(reader, out.get());
  // fclose flushes what is still buffered, so a full disk may show only here; release() keeps
  // FileClose from closing the file a second time.
  const bool closed = out && std::fclose(out.release()) == 0;
  if (reader.Close() != UNZ_OK || !copied || !closed) return false;
  error->clear();
  return true;
}

}  // namespace patchset
