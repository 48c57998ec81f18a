#include "patch/archive/transfer_header.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/file_system.h"

namespace transferfile {
namespace {

constexpr std::int64_t kShortLimit = std::int64_t{1} << 32;

void PutLe(unsigned char* p, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint64_t GetLe(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

bool IsLong(const unsigned char* bytes, std::size_t size) {
  return size >= 4 && GetLe(bytes, 4) == kLongMarker;
}

// A length of 2^63 or more does not fit the engine's signed figures: the
// header is taken as recording none.
std::int64_t GetLength(const unsigned char* p) {
  std::uint64_t v = GetLe(p, 8);
  return v > static_cast<std::uint64_t>(INT64_MAX) ? 0 : static_cast<std::int64_t>(v);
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
  return h.present && h.version == version && static_cast<std::uint32_t>(version) != kLongMarker &&
         h.archive_length > 0;
}

}  // namespace

std::int64_t HeaderSize(std::int32_t version, std::int64_t archive_length) {
  const bool long_header = archive_length >= kShortLimit || static_cast<std::uint32_t>(version) == kLongMarker;
  return long_header ? kLongHeaderSize : kShortHeaderSize;
}

Header ParseHeader(const unsigned char* bytes, std::size_t size, std::int64_t file_length) {
  Header h;
  h.present = true;
  h.file_length = file_length;
  if (IsLong(bytes, size)) {
    h.size = kLongHeaderSize;
    h.version = size >= 8 ? static_cast<std::int32_t>(GetLe(bytes + 4, 4)) : 0;
    h.archive_length = size >= 16 ? GetLength(bytes + 8) : 0;
    return h;
  }
  h.version = size >= 4 ? static_cast<std::int32_t>(GetLe(bytes, 4)) : 0;
  h.archive_length = size >= 8 ? static_cast<std::int64_t>(GetLe(bytes + 4, 4)) : 0;
  return h;
}

Header ReadHeader(const std::string& path) {
  patchfs::File f = patchfs::Open(path, "rb");
  if (!f) return Header{};
  unsigned char raw[kMaxHeaderSize] = {};
  size_t n = std::fread(raw, 1, sizeof raw, f.get());
  return ParseHeader(raw, n, FileLength(f.get()));
}

std::size_t PutHeader(unsigned char (&out)[kMaxHeaderSize], std::int32_t version, std::int64_t archive_length) {
  const auto v = static_cast<std::uint32_t>(version);
  const auto length = static_cast<std::uint64_t>(archive_length < 0 ? 0 : archive_length);
  if (HeaderSize(version, archive_length) == kShortHeaderSize) {
    PutLe(out, v, 4);
    PutLe(out + 4, length, 4);
    return kShortHeaderSize;
  }
  PutLe(out, kLongMarker, 4);
  PutLe(out + 4, v, 4);
  PutLe(out + 8, length, 8);
  return kLongHeaderSize;
}

bool PutLength(std::int64_t header_size, std::int64_t archive_length, LengthField* out) {
  const auto length = static_cast<std::uint64_t>(archive_length < 0 ? 0 : archive_length);
  if (header_size == kLongHeaderSize) {
    *out = LengthField{8, 8, {}};
  } else {
    if (archive_length >= kShortLimit) return false;
    *out = LengthField{4, 4, {}};
  }
  PutLe(out->bytes, length, static_cast<int>(out->size));
  return true;
}

std::int64_t ArchiveStart(const unsigned char* bytes, std::size_t size) {
  static const unsigned char kZipLocalHeader[4] = {'P', 'K', 3, 4};
  if (size >= 4 && std::memcmp(bytes, kZipLocalHeader, 4) == 0) return 0;
  return IsLong(bytes, size) ? kLongHeaderSize : kShortHeaderSize;
}

bool CanResume(const Header& h, std::int32_t version) {
  return IsOfVersion(h, version) && h.file_length > h.size && h.file_length - h.size < h.archive_length &&
         h.file_length != h.archive_length;
}

bool IsComplete(const Header& h, std::int32_t version) {
  return IsOfVersion(h, version) && h.file_length - h.size == h.archive_length;
}

bool ContinuesAt(int status, const std::string& content_range, std::int64_t offset) {
  if (status != 206) return false;
  std::string expected = "bytes " + std::to_string(offset) + "-";
  return content_range.compare(0, expected.size(), expected) == 0;
}

}  // namespace transferfile
