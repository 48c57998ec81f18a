// The header in front of an archive's transfer file ("<archive>.tmp", and
// the archive it is renamed to). A later run reads it to tell whether the
// file it finds is part of the same archive (resumed with a Range request),
// the whole archive (reused), or neither.
//
// An archive under 4 GiB has the short header, 8 bytes, as every launcher
// has always written it; one of 4 GiB or more has the long header, 16
// bytes, marked so that a launcher knowing only the short one never resumes
// it. Both, and why the marker stands where it does:
// docs/formats/transfer-file.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace transferfile {

inline constexpr std::int64_t kShortHeaderSize = 8;
inline constexpr std::int64_t kLongHeaderSize = 16;
inline constexpr std::size_t kMaxHeaderSize = 16;
inline constexpr std::uint32_t kLongMarker = 0xFFFFFFFFu;

struct Header {
  bool present = false;
  std::int32_t version = 0;
  std::int64_t size = kShortHeaderSize;  // the header's own bytes
  std::int64_t archive_length = 0;       // as the header records it
  std::int64_t file_length = 0;          // the whole transfer file, header included
};

// The bytes of the header an archive of `archive_length` bytes gets: the
// long one from 4 GiB on, and for a version whose bits are the marker (no
// entry has it, but a short header would read back as a long one).
std::int64_t HeaderSize(std::int32_t version, std::int64_t archive_length);

// The header of a file whose first `size` bytes (fewer than the header for
// a cut file) are `bytes` and whose length is `file_length`.
Header ParseHeader(const unsigned char* bytes, std::size_t size, std::int64_t file_length);
// The header of the file at `path`; not present when it cannot be opened.
Header ReadHeader(const std::string& path);
// Writes the header for `archive_length` into `out`; returns its size.
std::size_t PutHeader(unsigned char (&out)[kMaxHeaderSize], std::int32_t version, std::int64_t archive_length);

// The length field of a header of `header_size` bytes, rewritten once a
// transfer without a length has ended: where it is and its bytes. False
// when the short header cannot hold `archive_length`.
struct LengthField {
  std::int64_t offset = 0;
  std::size_t size = 0;
  unsigned char bytes[8] = {};
};
bool PutLength(std::int64_t header_size, std::int64_t archive_length, LengthField* out);

// Where the ZIP archive starts in a file whose first bytes are `bytes`:
// after its header, or at 0 for an archive an older launcher stripped of it.
std::int64_t ArchiveStart(const unsigned char* bytes, std::size_t size);

// A file of this version that holds part of the archive. One exactly as
// long as the archive (header included) starts again, as it always has.
bool CanResume(const Header& h, std::int32_t version);
// A file that holds the whole archive: one whose run ended before the
// rename, or the archive itself as this launcher keeps it.
bool IsComplete(const Header& h, std::int32_t version);
// Where a resumed request asks the rest from (the bytes already kept).
inline std::int64_t ResumeOffset(const Header& h) { return h.file_length - h.size; }

// A resumed answer continues exactly where the transfer file ends: status
// 206 and a Content-Range that starts at `offset`.
bool ContinuesAt(int status, const std::string& content_range, std::int64_t offset);

}  // namespace transferfile
