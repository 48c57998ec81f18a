// Reads the open archive's current member for the extraction, whatever its
// size. minizip 1.1 takes a member's ZIP64 sizes only where `unsigned long`
// is 32 bits (Windows): elsewhere, as in the native build, it reports
// 4 GiB - 1 and ends the member there, and the CRC check then fails. Such a
// member is read raw and inflated here with zlib, its size and CRC checked
// as minizip checks them; every other member is minizip's. Its deflated
// bytes come through minizip while they are fewer than 4 GiB; past that
// minizip would end them early too, and they are read from the archive's
// stream directly, where the caller can give a way to.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <unzip.h>

class ZipMemberReader {
 public:
  // `info` and its extra field `extra` (`extra_size` bytes) as
  // unzGetCurrentFileInfo64 gave them for the current member of `archive`.
  // `source` reads the archive's stream as minizip's file functions see
  // it: `size` bytes at `at`, the count read or negative.
  using RawSource = std::function<long(std::uint64_t at, char* buffer, std::uint32_t size)>;
  ZipMemberReader(void* archive, const unz_file_info64& info, const char* extra, std::size_t extra_size,
                  RawSource source = {});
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
  // The next block of deflated bytes: their count, 0 at their end, or an error.
  int ReadInput();

  void* archive_;
  std::uint32_t crc_wanted_;
  std::uint64_t size_;
  bool raw_ = false;  // the ZIP64 sizes were read here, not by minizip
  RawSource source_;  // set only when the deflated bytes are 4 GiB or more
  std::uint64_t compressed_ = 0;
  std::unique_ptr<Inflater> inflater_;
};
