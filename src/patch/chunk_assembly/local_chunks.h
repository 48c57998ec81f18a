// Finding the chunks of an index among the bytes the player already has:
// in place in the output file of an earlier run (each chunk checked at its
// own offset), or anywhere in a local file (the file cut again with the
// index's parameters, so that its chunks line up with the published ones
// wherever an edit moved them).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "patch/chunk_format/chunk_index.h"
#include "patch/chunk_format/chunker.h"

namespace chunks {

using StopCheck = std::function<bool()>;

enum class ScanResult { kDone, kUnreadable, kStopped };

struct DigestHash {
  std::size_t operator()(const crypto::Sha256Digest& d) const {
    std::size_t h;
    std::memcpy(&h, d.data(), sizeof h);  // a digest's bytes are already well spread
    return h;
  }
};

struct LocalChunk {
  std::uint32_t file = 0;
  std::uint64_t offset = 0;
  // Placed by the local file's known index, not found in its bytes: the
  // copy pass checks it as it reads it.
  bool unread = false;
};

// The digests still sought and where the ones found lie (the first place
// recorded wins). A local chunk can only be one sought if its length is one
// of theirs: the scan digests no other, which spares most of the digesting
// when a file changed throughout.
class ChunkLocator {
 public:
  void Want(const crypto::Sha256Digest& digest, std::uint32_t length) {
    wanted_.insert(digest);
    lengths_.insert(length);
  }
  bool WantsLength(std::size_t length) const { return lengths_.count(static_cast<std::uint32_t>(length)) != 0; }
  // Sought at all, found or not (unchanging while a scan runs).
  bool Seeks(const crypto::Sha256Digest& digest) const { return wanted_.count(digest) != 0; }
  std::size_t SoughtCount() const { return wanted_.size(); }
  void Found(const crypto::Sha256Digest& digest, LocalChunk where);
  const LocalChunk* Find(const crypto::Sha256Digest& digest) const;

 private:
  std::unordered_set<crypto::Sha256Digest, DigestHash> wanted_;
  std::unordered_set<std::uint32_t> lengths_;
  std::unordered_map<crypto::Sha256Digest, LocalChunk, DigestHash> found_;
};

// Where each chunk starts in the file.
std::vector<std::uint64_t> ChunkOffsets(const ChunkIndex& index);

// Records in `locator`, as file number `file`, where every chunk it seeks
// lies in a local file that `known` describes (the index a trusted manifest
// binds that file to), without reading the file: each place is marked
// unread.
void RecordKnown(const ChunkIndex& known, std::uint32_t file, ChunkLocator* locator);

// Marks in `in_place` (one flag per chunk) the chunks whose bytes the file
// at `path` holds at their own offsets.
ScanResult FindInPlace(const ChunkIndex& index, const std::string& path, const StopCheck& stop,
                       std::vector<bool>* in_place);

// Told of each chunk sought as the scan meets it.
using FoundSink = std::function<void(const crypto::Sha256Digest&, LocalChunk)>;

// Cuts the file at `path` with `chunker` and tells `sink` the place of every
// chunk `sought` seeks, as file number `file`. Reads a few MiB at a time
// into `buffer`, grown when too small and kept by the caller from file to
// file (a fresh block of that size for each of hundreds of files cost more
// than their reading where the system maps it anew each time);
// `sought` is only read, so that several files can be scanned at once.
ScanResult ScanLocalFile(const Chunker& chunker, const std::string& path, std::uint32_t file,
                         const StopCheck& stop, const ChunkLocator& sought, const FoundSink& sink,
                         std::vector<unsigned char>& buffer);

}  // namespace chunks
