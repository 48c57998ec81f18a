// The digests of an archive computed as its bytes stream past, so that no
// file is read back only to be checked: the version lists' 32-bit digest
// and, for signed patch sets, the size and SHA-256 of the manifest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "patch/manifest/manifest.h"
#include "platform/background_digest.h"

class ArchiveHasher {
 public:
  // The list digest sums one CRC-32 per 8,192-byte block of the file, so
  // the bytes are taken in exactly those blocks however they arrive.
  static constexpr std::size_t kDigestBlock = 8192;

  explicit ArchiveHasher(bool with_sha256);
  ArchiveHasher(const ArchiveHasher&) = delete;
  ArchiveHasher& operator=(const ArchiveHasher&) = delete;

  void Update(const void* data, std::size_t size);
  // Feeds the bytes of `path` from `offset` to its end; false when it cannot be read.
  bool UpdateFromFile(const std::string& path, std::int64_t offset);

  // Either ends the stream; both may then be asked for.
  std::int32_t ListDigest();
  manifest::FileDigest Digest();  // the SHA-256 is zero without `with_sha256`

 private:
  void AddBlock(const unsigned char* block, std::size_t size);
  void Finish();

  std::uint32_t sum_ = 0;
  std::uint64_t size_ = 0;
  unsigned char pending_[kDigestBlock];
  std::size_t pending_size_ = 0;
  std::unique_ptr<crypto::BackgroundSha256> sha_;
  bool finished_ = false;
  crypto::Sha256Digest sha256_{};
};
