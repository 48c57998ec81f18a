// A pack under construction: the stored chunks of one file's new chunks,
// appended in file order to a scratch file beside the store and hashed as
// they go, then named by that digest. Only the chunk bytes of one pack pass
// through memory at a time, however large the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "patch/chunk_format/chunk_index.h"
#include "platform/crypto.h"

namespace patchset {

class PackWriter {
 public:
  explicit PackWriter(std::filesystem::path store) : store_(std::move(store)) {}
  ~PackWriter();  // an unfinished pack's scratch file is removed
  PackWriter(const PackWriter&) = delete;
  PackWriter& operator=(const PackWriter&) = delete;

  // Appends one stored chunk; `offset` is where it starts in the pack.
  bool Append(std::string_view stored, std::uint64_t* offset, std::string* error);
  bool Empty() const { return size_ == 0; }
  // Places the pack as ".chunks/<sha256>.pack" (left as it is when that
  // file exists with these bytes) and gives its name and size.
  bool Finish(chunks::PackRef* ref, std::string* error);

 private:
  bool Open(std::string* error);

  std::filesystem::path store_;
  std::filesystem::path scratch_;
  std::ofstream out_;
  crypto::Sha256 hash_;
  std::uint64_t size_ = 0;
};

}  // namespace patchset
