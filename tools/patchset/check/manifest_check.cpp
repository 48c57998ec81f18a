/*
 * Walks one version outward from its manifest. Nothing else is looked at until the manifest
 * matches the digest the index gives and names the expected version. The list, notices, archives,
 * chunk bindings and deltas are then checked independently, so a problem in one does not stop the
 * others. The manifest's path travels along as the voucher their problem lines name.
 */
#include "manifest_check.h"

#include "chunk_check.h"
#include "file_checks.h"
#include "list_rows.h"
#include "patch/manifest/patch_verifier.h"
#include "patch/paths/patch_paths.h"
#include "record_writer.h"

namespace patchset::check {
namespace {

// As a launcher reads a manifest the index binds: the index vouches for
// every byte, signature lines included, so only the body is read.
bool ReadBoundManifest(Findings& f, const std::string& path, std::int32_t version, const manifest::FileDigest& bound,
                       const std::string& index_path, manifest::Manifest* m) {
  std::string text, why;
  if (!ReadSmall(f, path, PatchVerifier::kManifestLimit, &text) ||
      !SameDigest(f, path, manifest::DigestOf(text), bound, index_path))
    return false;
  // The find stops at the newline before the first signature line, and end + 1 keeps that newline
  // in the body. When no such line exists, why is still empty, and that picks the message.
  const std::size_t end = text.find("\nsignature\t");
  if (end == std::string::npos || !manifest::ParseBody(std::string_view(text).substr(0, end + 1), m, &why)) {
    f.Problem(path, "cannot be read as a manifest (" + (why.empty() ? std::string("no signature line") : why) + ")");
    return false;
  }
  // A matching digest proves only that these are the bytes the index binds; the manifest must also
  // name the version it is bound under.
  if (m->version == version) return true;
  f.Problem(path, "is the manifest of version " + std::to_string(m->version) + ", not " + std::to_string(version));
  return false;
}

// A row that is only listed has no installed path to compare, so its archive path and the installs
// flag decide.
bool RowMatches(const manifest::Row& want, const ListedRow& row) {
  const bool installs = !row.ListedOnly();
  return want.archive_path == ArchivePath(row) && want.installs == installs &&
         (!installs || want.file_path == InstalledPath(row));
}

void CheckList(Findings& f, std::int32_t version, const manifest::Manifest& m, const std::string& by) {
  const std::string path = "lists/" + std::to_string(version);
  std::string text;
  if (!ReadSmall(f, path, PatchVerifier::kManifestLimit, &text) ||
      !SameDigest(f, path, manifest::DigestOf(text), m.list, by))
    return;
  const std::vector<ListedRow> rows = ReadListRows(f, path, text);
  // Rows are paired by position, so the counts must agree first. A row refused by ReadListRows is
  // gone by now: ten rows with one refused are compared as 9 with the manifest's 10.
  if (rows.size() != m.rows.size()) {
    f.Problem(path, "has " + std::to_string(rows.size()) + " rows; " + by + " has " + std::to_string(m.rows.size()));
    return;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!RowMatches(m.rows[i], rows[i])) f.Problem(path, "row " + std::to_string(i + 1) + " differs from " + by);
  }
}

// The copy is what launchers fetch of the newest version; an older
// version's copy is fetched by none, but must not say otherwise.
void CheckNotice(Findings& f, const std::string& name, std::int32_t version, const manifest::FileDigest& want,
                 const std::string& by, bool needed) {
  const std::string path = ImmutableNoticePath(name, version);
  std::string text, why;
  if (!needed) {
    // Read directly and not through ReadSmall, so an older copy that is absent or unreadable is
    // neither a problem nor counted. One that is read is counted and held to the digest like the
    // newest.
    if (f.source().Read(path, PatchVerifier::kManifestLimit, &text, &why) != Got::kOk) return;
    f.First(path);
  } else if (!ReadSmall(f, path, PatchVerifier::kManifestLimit, &text)) {
    return;
  }
  SameDigest(f, path, manifest::DigestOf(text), want, by);
}

// The installed digest of the row that installs the bound file, if any
// (the version may bind a file it does not change).
const manifest::FileDigest* InstalledBy(const manifest::Manifest& m, const manifest::ChunkBinding& binding) {
  // Both names are lowered before comparing, so "Sub\World.pak" and "sub\world.pak" are one file.
  // The returned pointer leads into m and is good only while m lives unchanged.
  const std::string want = patchpath::ToLowerAnsi(binding.file_path);
  for (const manifest::Row& row : m.rows)
    if (row.installs && patchpath::ToLowerAnsi(row.file_path) == want) return &row.file;
  return nullptr;
}

}  // namespace

void CheckVersion(Findings& f, std::int32_t version, const manifest::FileDigest& bound, const std::string& index_path,
                  bool newest) {
  const std::string path = "lists/" + std::to_string(version) + ".manifest";
  manifest::Manifest m;
  if (!ReadBoundManifest(f, path, version, bound, index_path, &m)) return;
  CheckList(f, version, m, path);
  CheckNotice(f, "delete", version, m.delete_list, path, newest);
  CheckNotice(f, "readme", version, m.readme, path, newest);
  for (const manifest::Row& row : m.rows) CheckLargeFile(f, "files/" + row.archive_path, row.archive, path);
  for (const manifest::ChunkBinding& binding : m.chunks) CheckChunkBinding(f, binding, InstalledBy(m, binding), path);
  for (const manifest::DeltaBinding& d : m.deltas) CheckLargeFile(f, "files/" + d.delta_path, d.delta, path);
}

}  // namespace patchset::check
