// Reads the open archive's current member for the extraction, whatever its
// size. minizip 1.1 takes a member's ZIP64 sizes only where `unsigned long`
// is 32 bits (Windows): elsewhere, as in the native build, it reports
// 4 GiB - 1 and ends the member there, and the CRC check then fails. Such a
// member is read raw through minizip and inflated here with zlib, its size
// and CRC checked as minizip checks them; every other member is minizip's.
#pragma once

#include <cstdint>
#include <memory>

#include <unzip.h>

class ZipMemberReader {
 public:
  // `info` and its extra field `extra` (`extra_size` bytes) as
  // unzGetCurrentFileInfo64 gave them for the current member of `archive`.
  ZipMemberReader(void* archive, const unz_file_info64& info, const char* extra, std::size_t extra_size);
  ~ZipMemberReader();
  ZipMemberReader(const ZipMemberReader&) = delete;
  ZipMemberReader& operator=(const ZipMemberReader&) = delete;

  std::uint64_t size() const { return size_; }
  // As unzOpenCurrentFile, unzReadCurrentFile (bytes, 0 at the end, or a
  // negative error) and unzCloseCurrentFile (UNZ_CRCERROR for a member
  // whose bytes do not match its CRC or size).
  int Open();
  int Read(char* buffer, int size);
  int Close();

 private:
  struct Inflater;
  int ReadRaw(char* buffer, int size);

  void* archive_;
  std::uint32_t crc_wanted_;
  std::uint64_t size_;
  bool raw_ = false;  // the ZIP64 sizes were read here, not by minizip
  std::unique_ptr<Inflater> inflater_;
};
