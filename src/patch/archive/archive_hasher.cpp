#include "patch/archive/archive_hasher.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "deployment.h"
#include "platform/file_system.h"

ArchiveHasher::ArchiveHasher(bool with_sha256) {
  if (with_sha256) sha_ = std::make_unique<crypto::BackgroundSha256>();
}

void ArchiveHasher::AddBlock(const unsigned char* block, std::size_t size) {
  sum_ += static_cast<std::uint32_t>(crc32(sum_, block, static_cast<uInt>(size)));
}

void ArchiveHasher::Update(const void* data, std::size_t size) {
  if (finished_ || size == 0) return;
  const auto* p = static_cast<const unsigned char*>(data);
  if (sha_) sha_->Update(p, size);
  size_ += size;
  if (pending_size_ > 0) {
    std::size_t take = std::min(size, kDigestBlock - pending_size_);
    std::memcpy(pending_ + pending_size_, p, take);
    pending_size_ += take;
    p += take;
    size -= take;
    if (pending_size_ < kDigestBlock) return;
    AddBlock(pending_, kDigestBlock);
    pending_size_ = 0;
  }
  for (; size >= kDigestBlock; p += kDigestBlock, size -= kDigestBlock) AddBlock(p, kDigestBlock);
  std::memcpy(pending_, p, size);
  pending_size_ = size;
}

bool ArchiveHasher::UpdateFromFile(const std::string& path, std::int64_t offset) {
  patchfs::File f = patchfs::Open(path, "rb");
  if (!f || std::fseek(f.get(), static_cast<long>(offset), SEEK_SET) != 0) return false;
  std::vector<char> block(256 << 10);  // below the size Windows' heap maps anew each time
  size_t n;
  while ((n = std::fread(block.data(), 1, block.size(), f.get())) > 0) Update(block.data(), n);
  return !std::ferror(f.get());
}

void ArchiveHasher::Finish() {
  if (finished_) return;
  if (pending_size_ > 0) AddBlock(pending_, pending_size_);
  if (sha_) sha256_ = sha_->Final();
  finished_ = true;
}

std::int32_t ArchiveHasher::ListDigest() {
  Finish();
  std::uint32_t d = (((sum_ ^ deployment::kDigestXor1) >> deployment::kDigestShift) & deployment::kDigestMask) ^
                    deployment::kDigestXor2;
  return static_cast<std::int32_t>(d);
}

manifest::FileDigest ArchiveHasher::Digest() {
  Finish();
  manifest::FileDigest d;
  d.size = size_;
  d.sha256 = sha256_;
  return d;
}
