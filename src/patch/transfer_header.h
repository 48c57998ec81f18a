// The header in front of an archive's transfer file ("<archive>.tmp", and
// the archive it is renamed to): 8 bytes, the entry's version and the
// archive's full length, both 32-bit little-endian. A later run reads it to
// tell whether the file it finds is part of the same archive (resumed with
// a Range request), the whole archive (reused), or neither.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace transferfile {

inline constexpr std::int64_t kHeaderSize = 8;

struct Header {
  bool present = false;
  std::int32_t version = 0;
  std::int64_t archive_length = 0;  // as the header records it
  std::int64_t file_length = 0;     // the whole transfer file, header included
};

// The header of a file whose first `size` bytes (fewer than 8 for a cut
// file) are `bytes` and whose length is `file_length`.
Header ParseHeader(const unsigned char* bytes, std::size_t size, std::int64_t file_length);
// The header of the file at `path`; not present when it cannot be opened.
Header ReadHeader(const std::string& path);
void PutHeader(unsigned char (&out)[kHeaderSize], std::int32_t version, std::int64_t archive_length);
void PutLength(unsigned char (&out)[4], std::int64_t archive_length);

// A file of this version that holds part of the archive. One exactly as
// long as the archive (header included) starts again, as it always has.
bool CanResume(const Header& h, std::int32_t version);
// A file that holds the whole archive: one whose run ended before the
// rename, or the archive itself as this launcher keeps it.
bool IsComplete(const Header& h, std::int32_t version);
// Where a resumed request asks the rest from (the bytes already kept).
inline std::int64_t ResumeOffset(const Header& h) { return h.file_length - kHeaderSize; }

// A resumed answer continues exactly where the transfer file ends: status
// 206 and a Content-Range that starts at `offset`.
bool ContinuesAt(int status, const std::string& content_range, std::int64_t offset);

}  // namespace transferfile
