/*
 * Writes one patch archive and then measures it. The member is streamed into the ZIP, which yields
 * the content's SHA-256 on the way; the ZIP is closed, and the finished file is read again for the
 * list digest and the archive's own digest. A failed step returns false with its reason in the
 * error text.
 */
#include "archive_pack.h"

#include <fstream>
#include <vector>

#include "patch/archive/archive_hasher.h"
#include "zip_writer.h"

namespace fs = std::filesystem;

namespace patchset {

namespace {

// The list digest and the SHA-256 of the archive as written, read back in
// blocks: the launcher's own routine, as it meets the archive.
bool DigestArchive(const fs::path& path, PackedArchive* packed) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  ArchiveHasher hasher(true);
  std::vector<char> block(1 << 20);
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    // The last read falls short and fails the stream, but gcount still gives what arrived: 2.5 MiB
    // goes in as 1, 1 and 0.5 MiB.
    hasher.Update(block.data(), static_cast<std::size_t>(in.gcount()));
  }
  // End of file sets failbit too; only badbit marks a read error.
  if (in.bad()) return false;
  packed->digest = hasher.ListDigest();
  packed->archive = hasher.Digest();
  return true;
}

bool AddMember(ZipWriter* zip, const std::string& member, const ClientFile& file, PackedArchive* packed,
               std::string* error) {
  const std::uint64_t size = file.Size();
  std::unique_ptr<std::istream> in = file.Open();
  packed->content.size = size;
  if (*in && zip->AddStream(member, *in, size, &packed->content.sha256)) return true;
  *error = *in ? "cannot write the archive of " + file.path.utf8
               : "cannot read " + (file.source.empty() ? file.path.utf8 : Utf8Path(file.source));
  return false;
}

}  // namespace

bool PackArchive(const std::string& member, const ClientFile* file, const PartFile& out, PackedArchive* packed,
                 std::string* error) {
  *packed = PackedArchive();
  {
    // The inner block ends the writer's life before the archive is read back.
    ZipWriter zip(out.path());
    if (!zip.ok()) {
      *error = "cannot write " + Utf8Path(out.path());
      return false;
    }
    if (file && !AddMember(&zip, member, *file, packed, error)) return false;
    if (!zip.Close()) {
      *error = "cannot write " + Utf8Path(out.path());
      return false;
    }
  }
  if (DigestArchive(out.path(), packed)) return true;
  *error = "cannot read " + Utf8Path(out.path());
  return false;
}

}  // namespace patchset
