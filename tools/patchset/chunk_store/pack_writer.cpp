#include "chunk_store/pack_writer.h"

#include <system_error>

#include "chunk_store/immutable_file.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {

PackWriter::~PackWriter() {
  if (scratch_.empty()) return;
  out_.close();
  std::error_code ec;
  fs::remove(scratch_, ec);
}

bool PackWriter::Open(std::string* error) {
  std::error_code ec;
  fs::create_directories(store_, ec);
  // A random scratch name: two publications writing into one tree at once
  // never share a file (the names they place are decided by content).
  const crypto::SecretSeed random = crypto::NewSeed();
  scratch_ = store_ / ("pack-" + crypto::ToHex(random.data(), 8) + ".part");
  out_.open(scratch_, std::ios::binary | std::ios::trunc);
  if (out_) return true;
  *error = "cannot write " + Utf8Path(scratch_);
  return false;
}

bool PackWriter::Append(std::string_view stored, std::uint64_t* offset, std::string* error) {
  if (scratch_.empty() && !Open(error)) return false;
  *offset = size_;
  out_.write(stored.data(), static_cast<std::streamsize>(stored.size()));
  hash_.Update(stored.data(), stored.size());
  size_ += stored.size();
  if (out_) return true;
  *error = "cannot write " + Utf8Path(scratch_);
  return false;
}

bool PackWriter::Finish(chunks::PackRef* ref, std::string* error) {
  out_.close();
  if (out_.fail()) {
    *error = "cannot write " + Utf8Path(scratch_);
    return false;
  }
  ref->sha256 = hash_.Final();
  ref->size = size_;
  const fs::path scratch = scratch_;
  scratch_.clear();  // placed or removed below, no longer ours to clean up
  return PlaceImmutableFile(scratch, store_ / fs::path(chunks::PackPath(ref->sha256)).filename(), ref->size,
                            ref->sha256, error);
}

}  // namespace patchset
