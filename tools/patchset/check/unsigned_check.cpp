/*
 * Reads each version's list and checks the archives its rows name, then reads the two notices once
 * for the whole tree.
 */
#include "unsigned_check.h"

#include "file_checks.h"
#include "list_rows.h"
#include "patch/manifest/patch_verifier.h"

namespace patchset::check {

void CheckUnsignedTree(Findings& f, const std::vector<std::int32_t>& versions) {
  for (std::int32_t version : versions) {
    const std::string path = "lists/" + std::to_string(version);
    std::string text;
    // Without its text a list has no rows to follow, so the walk goes on with the next version.
    if (!ReadSmall(f, path, PatchVerifier::kManifestLimit, &text)) continue;
    for (const ListedRow& row : ReadListRows(f, path, text))
      CheckListedArchive(f, "files/" + ArchivePath(row), row.digest, path);
  }
  std::string text;
  ReadSmall(f, "notice/delete.txt", PatchVerifier::kManifestLimit, &text);
  ReadSmall(f, "notice/readme.txt", PatchVerifier::kManifestLimit, &text);
}

}  // namespace patchset::check
