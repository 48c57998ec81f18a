// The files of an archive transfer: the digest that the version lists carry
// and deletion that gets past read-only.
#include "patch/archive/archive_hasher.h"
#include "patch/engine/patch_engine.h"
#include "platform/file_system.h"

std::int32_t CHTTPDownloader::ComputeFileDigest(const std::string& path) {
  ArchiveHasher hasher(false);
  if (!hasher.UpdateFromFile(path, 0)) return 0;
  return hasher.ListDigest();
}

void CHTTPDownloader::ForceDeleteFile(const std::string& path) {
  if (patchfs::RemoveFile(path) == patchfs::Result::kAccessDenied) {
    patchfs::ClearAttributes(path);
    patchfs::RemoveFile(path);
  }
}
