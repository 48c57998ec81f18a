// The files of an archive transfer: the digest that the version lists carry,
// the ".tmp" transfer file's header, and deletion that gets past read-only.
#include <zlib.h>

#include "deployment.h"
#include "patch/engine_support.h"
#include "patch/file_system.h"
#include "patch/http_downloader.h"

// Each block's CRC is seeded with the running sum and then added to it, so the result depends on
// where blocks end: another block size would change the digest of files longer than 8192 bytes.
std::int32_t CHTTPDownloader::ComputeFileDigest(const std::string& path) {
  patchfs::File file = patchfs::Open(path, "rb");
  if (!file) return 0;
  std::uint32_t s = 0;
  unsigned char block[8192];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, file.get())) > 0) {
    engine::Yield();
    s += static_cast<std::uint32_t>(crc32(s, block, static_cast<uInt>(n)));
  }
  std::uint32_t d = (((s ^ deployment::kDigestXor1) >> deployment::kDigestShift) & deployment::kDigestMask) ^
                    deployment::kDigestXor2;
  return static_cast<std::int32_t>(d);
}

// Copies what follows the 8-byte header and leaves the source for the caller to delete. The two
// paths must differ, because opening `to` empties it.
void CHTTPDownloader::StripTransferHeader(const std::string& from, const std::string& to) {
  patchfs::File in = patchfs::Open(from, "rb");
  patchfs::File out = patchfs::Open(to, "wb");
  if (!in || !out) return;
  if (std::fseek(in.get(), 8, SEEK_SET) != 0) return;
  char block[2048];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, in.get())) > 0) std::fwrite(block, 1, n, out.get());
}

void CHTTPDownloader::ForceDeleteFile(const std::string& path) {
  // Only a denied removal clears the attributes and tries again, once.
  if (patchfs::RemoveFile(path) == patchfs::Result::kAccessDenied) {
    patchfs::ClearAttributes(path);
    patchfs::RemoveFile(path);
  }
}
