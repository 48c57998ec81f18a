// Any bytes as the start of a transfer file found on disk (either header),
// with any length,
// and as the Content-Range of the answer to a resumed request. A file is
// never both resumable and whole; a resume asks only for bytes the archive
// has; a header written and read back gives what was written; reading the
// header from the file gives what reading it from memory gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "patch/archive/transfer_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace transferfile;
  if (size < 12) return 0;
  std::int32_t version;
  std::uint32_t length_bits;
  std::memcpy(&version, data, 4);
  std::memcpy(&length_bits, data + 4, 4);
  const std::int64_t file_length = length_bits % 4096 == 0 ? length_bits : length_bits % 64;
  const std::uint8_t* head = data + 8;
  const std::size_t head_size = std::min<std::size_t>(size - 8, kMaxHeaderSize);
  const Header h = ParseHeader(head, head_size, file_length);
  const bool resume = CanResume(h, version), whole = IsComplete(h, version);
  if (resume && whole) std::abort();
  if (resume && (ResumeOffset(h) <= 0 || ResumeOffset(h) >= h.archive_length)) std::abort();
  if (whole && h.archive_length != file_length - h.size) std::abort();
  if (h.size != kShortHeaderSize && h.size != kLongHeaderSize) std::abort();
  if (ArchiveStart(head, head_size) != 0 && ArchiveStart(head, head_size) != h.size) std::abort();

  unsigned char written[kMaxHeaderSize];
  const std::size_t written_size = PutHeader(written, h.version, h.archive_length);
  const Header back = ParseHeader(written, written_size, file_length);
  if (head_size >= static_cast<std::size_t>(h.size) &&
      (back.version != h.version || back.archive_length != h.archive_length))
    std::abort();

  // The rest of the input is the file itself, read as the engine reads it;
  // for one input in eight only, as writing a file costs more than all the
  // rest of a run.
  if (data[8] % 8 == 0) {
    const std::string path = fuzz_support::WriteScratchFile("archive.tmp", data + 8, size - 8);
    const Header on_disk = ReadHeader(path);
    const Header in_memory = ParseHeader(data + 8, head_size, static_cast<std::int64_t>(size - 8));
    if (!on_disk.present || on_disk.version != in_memory.version ||
        on_disk.archive_length != in_memory.archive_length || on_disk.file_length != in_memory.file_length)
      std::abort();
  }

  const std::string range(reinterpret_cast<const char*>(data + 8), size - 8);
  const int status = 200 + data[8] % 16;
  if (ContinuesAt(status, range, ResumeOffset(h)) && (status != 206 || range.rfind("bytes ", 0) != 0)) std::abort();
  return 0;
}
