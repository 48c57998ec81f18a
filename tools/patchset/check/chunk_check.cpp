/*
 * Follows one chunk binding from the manifest down to the packs. The index is held to the bound
 * digest before it is parsed, and the packs it names are then checked with the index's own path as
 * the voucher. A bad index ends only this binding's check, since the outcome goes into Findings
 * and nothing is returned.
 */
#include "chunk_check.h"

#include "file_checks.h"
#include "patch/chunk_format/chunk_index.h"

namespace patchset::check {

void CheckChunkBinding(Findings& f, const manifest::ChunkBinding& binding, const manifest::FileDigest* file,
                       const std::string& by) {
  const std::string path = "files/" + binding.index_path;
  if (!f.First(path)) return;  // bound by several versions, checked once
  std::string text, why;
  if (!ReadSmall(f, path, chunks::kMaxIndexBytes, &text) ||
      !SameDigest(f, path, manifest::DigestOf(text), binding.index, by))
    return;
  chunks::ChunkIndex index;
  if (!chunks::ParseIndex(text, &index, &why)) {
    f.Problem(path, "cannot be read as a chunk index (" + why + ")");
    return;
  }
  // A null file means no row of this version installs the bound file, so there is nothing to
  // compare. The packs are checked either way, even after a mismatch here.
  if (file && (index.file_size != file->size || index.file_sha256 != file->sha256))
    f.Problem(path, "describes another file than the " + binding.file_path + " that " + by + " installs");
  for (const chunks::PackRef& pack : index.packs) {
    manifest::FileDigest want;
    want.size = pack.size;
    want.sha256 = pack.sha256;
    CheckLargeFile(f, "files/" + chunks::PackPath(pack.sha256), want, path);
  }
}

}  // namespace patchset::check
