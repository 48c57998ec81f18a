/*
 * Writes and reads the 8-byte header of a transfer file and tells from it what the file is good
 * for. ReadHeader fills a Header through ParseHeader; CanResume and IsComplete then sort it into
 * part, whole or neither, and ContinuesAt judges the server's answer to a resumed request.
 */
#include "patch/transfer_header.h"

#include <cstdio>

#include "patch/file_system.h"

namespace transferfile {
namespace {

void PutLe32(unsigned char* p, std::int32_t value) {
  auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t GetLe32(const unsigned char* p) {
  // The top byte is made unsigned before the shift, so lengths from 2 GiB to just under 4 GiB read
  // back positive.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The C library's ftell is 32-bit on Windows: a file past 2 GiB would measure negative.
std::int64_t FileLength(std::FILE* f) {
#ifdef _WIN32
  return _fseeki64(f, 0, SEEK_END) == 0 ? _ftelli64(f) : -1;
#else
  return fseeko(f, 0, SEEK_END) == 0 ? static_cast<std::int64_t>(ftello(f)) : -1;
#endif
}

bool IsOfVersion(const Header& h, std::int32_t version) {
  return h.present && h.version == version && h.archive_length > 0;
}

}  // namespace

Header ParseHeader(const unsigned char* bytes, std::size_t size, std::int64_t file_length) {
  Header h;
  h.present = true;
  // A cut file still counts as present, but with fewer than 8 bytes its length stays 0, which
  // IsOfVersion refuses.
  h.version = size >= 4 ? static_cast<std::int32_t>(GetLe32(bytes)) : 0;
  h.archive_length = size >= 8 ? GetLe32(bytes + 4) : 0;
  h.file_length = file_length;
  return h;
}

Header ReadHeader(const std::string& path) {
  patchfs::File f = patchfs::Open(path, "rb");
  if (!f) return Header{};
  unsigned char raw[kHeaderSize] = {};
  // Read first: FileLength moves the position to the end.
  size_t n = std::fread(raw, 1, sizeof raw, f.get());
  return ParseHeader(raw, n, FileLength(f.get()));
}

void PutHeader(unsigned char (&out)[kHeaderSize], std::int32_t version, std::int64_t archive_length) {
  PutLe32(out, version);
  PutLe32(out + 4, static_cast<std::int32_t>(archive_length));
}

void PutLength(unsigned char (&out)[4], std::int64_t archive_length) {
  PutLe32(out, static_cast<std::int32_t>(archive_length));
}

// For an archive of 1000 bytes, a file of 508 resumes at offset 500; one of 8 holds no archive
// bytes and one of 1008 is whole, so neither resumes.
bool CanResume(const Header& h, std::int32_t version) {
  return IsOfVersion(h, version) && h.file_length > kHeaderSize && h.file_length - kHeaderSize < h.archive_length &&
         h.file_length != h.archive_length;
}

bool IsComplete(const Header& h, std::int32_t version) {
  return IsOfVersion(h, version) && h.file_length - kHeaderSize == h.archive_length;
}

bool ContinuesAt(int status, const std::string& content_range, std::int64_t offset) {
  if (status != 206) return false;
  // The closing "-" keeps offset 50 from matching "bytes 500-".
  std::string expected = "bytes " + std::to_string(offset) + "-";
  return content_range.compare(0, expected.size(), expected) == 0;
}

}  // namespace transferfile
