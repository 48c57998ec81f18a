/*
 * Puts files into a store where a name, once taken, keeps its bytes. Both placing functions look
 * at the target first: a free name is written or renamed into, a taken one is left as it is and
 * compared, and a mismatch is an error. Bytes in memory are compared whole; a finished file is
 * judged by size and SHA-256, which DigestFile works out from the existing file.
 */
#include "chunk_store/immutable_file.h"

#include <fstream>
#include <system_error>
#include <vector>

#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Returns false whatever the path, so a caller can end with `equal || Differs(...)` and set the
// message only on a mismatch.
bool Differs(const fs::path& path, std::string* error) {
  *error = Utf8Path(path) + " exists with other bytes; a file of the chunk store is never rewritten";
  return false;
}

}  // namespace

bool DigestFile(const fs::path& path, std::uint64_t* size, crypto::Sha256Digest* sha256) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  crypto::Sha256 hash;
  std::vector<char> block(1 << 20);
  *size = 0;
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    // The last read comes up short and fails the stream, but gcount still counts its bytes, so the
    // partial block is hashed before the loop ends.
    hash.Update(block.data(), static_cast<std::size_t>(in.gcount()));
    *size += static_cast<std::uint64_t>(in.gcount());
  }
  *sha256 = hash.Final();
  return !in.bad();
}

bool PlaceImmutableBytes(const fs::path& path, const std::string& bytes, std::string* error) {
  if (!Exists(path)) return WriteTreeFile(path, bytes, error);
  std::string existing;
  if (!ReadPathFile(path, &existing)) {
    *error = "cannot read " + Utf8Path(path);
    return false;
  }
  return existing == bytes || Differs(path, error);
}

bool PlaceImmutableFile(const fs::path& written, const fs::path& path, std::uint64_t size,
                        const crypto::Sha256Digest& sha256, std::string* error) {
  std::error_code ec;
  if (!Exists(path)) {
    fs::rename(written, path, ec);
    if (!ec) return true;
    // `written` is removed here as well as when the target exists, so the caller has no scratch
    // file to keep track of after either result.
    fs::remove(written, ec);
    *error = "cannot write " + Utf8Path(path);
    return false;
  }
  fs::remove(written, ec);
  std::uint64_t existing_size = 0;
  crypto::Sha256Digest existing{};
  if (!DigestFile(path, &existing_size, &existing)) {
    *error = "cannot read " + Utf8Path(path);
    return false;
  }
  return (existing_size == size && existing == sha256) || Differs(path, error);
}

}  // namespace patchset
