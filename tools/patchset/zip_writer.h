// Writes ZIP archives with minizip: the patch archives (one deflated member)
// and, for tests, archives of any shape. A member's content streams through
// in blocks, so a file of any size is archived in little memory; one that
// could pass 4 GiB (itself or deflated) is written as ZIP64, every other
// exactly as a plain ZIP.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>

#include "platform/crypto.h"

class ZipWriter {
 public:
  explicit ZipWriter(const std::filesystem::path& path);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  bool ok() const { return zip_ != nullptr && ok_; }
  // Adds a member; `deflate` false stores it uncompressed.
  bool Add(const std::string& name, const std::string& data, bool deflate = true);
  // Adds a member of `size` bytes read from `in`; the SHA-256 of what was
  // read in `sha256`. False when `in` ends early or fails.
  bool AddStream(const std::string& name, std::istream& in, std::uint64_t size, crypto::Sha256Digest* sha256,
                 bool deflate = true);
  // Finishes the archive; false when any step failed.
  bool Close();

 private:
  bool OpenMember(const std::string& name, std::uint64_t size, bool deflate);
  bool CloseMember();

  void* zip_;
  bool ok_ = true;
};

// Whether a member of `size` bytes needs the ZIP64 fields: its size, or its
// deflated size at worst (stored blocks add a few bytes per 16 KiB), may
// not fit in 32 bits.
bool NeedsZip64(std::uint64_t size);

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* data);
