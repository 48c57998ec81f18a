#include "patch/manifest/file_digest.h"

#include <vector>

#include "platform/file_system.h"

namespace manifest {
namespace {
// Large enough that reads cost little, and small enough to stay in the
// allocator's pools: Windows' heap maps a block of about 512 KiB or more anew for
// every allocation, and a repair digests every file of the client.
constexpr std::size_t kBlock = 256 << 10;
}

bool DigestFile(const std::string& path, FileDigest* out) {
  patchfs::File f = patchfs::Open(path, "rb");
  if (!f) return false;
  std::vector<char> buffer(kBlock);
  crypto::Sha256 h;
  std::uint64_t size = 0;
  for (;;) {
    size_t n = std::fread(buffer.data(), 1, buffer.size(), f.get());
    h.Update(buffer.data(), n);
    size += n;
    if (n < buffer.size()) break;
  }
  if (std::ferror(f.get())) return false;
  out->size = size;
  out->sha256 = h.Final();
  return true;
}

std::int64_t FileSize(const std::string& path) {
  patchfs::File f = patchfs::Open(path, "rb");
  if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return -1;
  return static_cast<std::int64_t>(std::ftell(f.get()));
}

bool ReadSmallFile(const std::string& path, std::size_t limit, std::string* out) {
  std::vector<char> bytes;
  std::uint64_t size = 0;
  if (patchfs::ReadSmallFile(path, limit, bytes, size) != patchfs::SmallRead::kRead) return false;
  out->assign(bytes.data(), static_cast<std::size_t>(size));
  return true;
}

}  // namespace manifest
