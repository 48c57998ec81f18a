// What a tree held when a given record was its newest, worked out from the
// record alone: every file reachable from it is immutable but the notices
// and the record, so whatever the tree has beyond them came later.
#include <algorithm>
#include <filesystem>

#include "index_writer.h"
#include "patch/chunk_format/chunk_index.h"
#include "patch/trust/record.h"
#include "patch/trust/signed_text.h"
#include "patch/trust/version_index.h"
#include "record_writer.h"
#include "tree_root.h"
#include "tree_writer.h"
#include "upload_order.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

// The body of a signed text whose bytes the index (or record) vouches for,
// however many signature lines it carries.
std::string_view BodyOf(const std::string& text) {
  const size_t end = text.find("\nsignature\t");
  return end == std::string::npos ? std::string_view() : std::string_view(text).substr(0, end + 1);
}

bool ReadBound(const fs::path& root, const std::string& rel, const manifest::FileDigest& want, std::string* text,
               std::string* error) {
  if (ReadPathFile(root / fs::path(rel), text) && manifest::DigestOf(*text) == want) return true;
  *error = rel + " is missing or differs from what the given record binds";
  return false;
}

bool AddChunkFiles(const fs::path& root, const manifest::ChunkBinding& b, std::set<std::string>* out,
                   std::string* error) {
  const std::string rel = "files/" + b.index_path;
  std::string bytes, why;
  chunks::ChunkIndex index;
  if (!ReadBound(root, rel, b.index, &bytes, error)) return false;
  if (!chunks::ParseIndex(bytes, &index, &why)) {
    *error = rel + " does not read: " + why;
    return false;
  }
  out->insert(rel);
  for (const chunks::PackRef& p : index.packs) out->insert("files/" + chunks::PackPath(p.sha256));
  return true;
}

bool AddVersion(const fs::path& root, std::int32_t version, const manifest::FileDigest& digest,
                std::set<std::string>* out, manifest::Manifest* m, std::string* error) {
  const std::string v = std::to_string(version), rel = "lists/" + v + ".manifest";
  std::string text, why;
  *m = manifest::Manifest();
  if (!ReadBound(root, rel, digest, &text, error)) return false;
  if (!manifest::ParseBody(BodyOf(text), m, &why)) {
    *error = rel + " does not read: " + why;
    return false;
  }
  out->insert({rel, "lists/" + v, ImmutableNoticePath("delete", version), ImmutableNoticePath("readme", version)});
  for (const manifest::Row& r : m->rows) out->insert("files/" + r.archive_path);
  for (const manifest::DeltaBinding& d : m->deltas) out->insert("files/" + d.delta_path);
  for (const manifest::ChunkBinding& b : m->chunks) {
    if (!AddChunkFiles(root, b, out, error)) return false;
  }
  return true;
}

// The notices count as uploaded while they are still what the newest
// manifest of the record describes.
void AddUnchangedNotices(const fs::path& root, const manifest::Manifest& newest, std::set<std::string>* out) {
  std::string text;
  if (ReadPathFile(root / "notice" / "delete.txt", &text) && manifest::DigestOf(text) == newest.delete_list)
    out->insert("notice/delete.txt");
  if (ReadPathFile(root / "notice" / "readme.txt", &text) && manifest::DigestOf(text) == newest.readme)
    out->insert("notice/readme.txt");
}

// Version indexes are not named by one another: an index that binds fewer
// manifests than the record's, each of them as the record's does, came
// from an earlier publication and went up with it. Any other (one a
// rotation signed again, say) is listed: a few bytes uploaded twice at most.
bool ManifestsOf(const fs::path& path, std::set<std::pair<std::int32_t, std::string>>* out) {
  std::string text, why;
  std::string_view body;
  std::vector<trust::KeySignature> signatures;
  trust::VersionIndex index;
  if (!ReadPathFile(path, &text) || !trust::SplitSigned(text, &body, &signatures, &why) ||
      !trust::ParseIndexBody(body, &index, &why))
    return false;
  for (const auto& [version, digest] : index.manifests) out->insert({version, crypto::ToHex(digest.sha256)});
  return true;
}

void AddEarlierIndexes(const fs::path& root, const std::string& named, std::set<std::string>* out) {
  std::set<std::pair<std::int32_t, std::string>> record_manifests;
  if (!ManifestsOf(root / fs::path(named), &record_manifests)) return;
  std::error_code ec;
  for (fs::directory_iterator it(root / "lists" / "index", ec), end; !ec && it != end; it.increment(ec)) {
    std::set<std::pair<std::int32_t, std::string>> manifests;
    if (!it->is_regular_file() || !ManifestsOf(it->path(), &manifests) ||
        manifests.size() >= record_manifests.size())
      continue;
    if (std::includes(record_manifests.begin(), record_manifests.end(), manifests.begin(), manifests.end()))
      out->insert("lists/index/" + Utf8Path(it->path().filename()));
  }
}

// The deltas that build a manifest or index the record reaches went up with
// it: they are named by the digest of what they build, after the dash.
void AddMetadataDeltas(const fs::path& root, const trust::VersionIndex& index, std::set<std::string>* out) {
  std::set<std::string> built;
  for (const auto& [version, digest] : index.manifests) built.insert(crypto::ToHex(digest.sha256));
  const std::string chunks = "files/.chunks/", suffix = ".index";
  for (const std::string& rel : *out) {
    if (rel.rfind(chunks, 0) == 0 && rel.size() == chunks.size() + 64 + suffix.size() && rel.ends_with(suffix))
      built.insert(rel.substr(chunks.size(), 64));
  }
  for (const char* folder : {"lists/deltas", "files/.chunks/deltas"}) {
    std::error_code ec;
    for (fs::directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = Utf8Path(it->path().filename());
      const std::size_t dash = name.find('-');
      if (dash != std::string::npos && built.count(name.substr(dash + 1, 64)))
        out->insert(std::string(folder) + "/" + name);
    }
  }
}

}  // namespace

bool FilesOfRecord(const std::string& tree, const std::string& record_text, std::set<std::string>* out,
                   std::uint64_t* sequence, std::string* error) {
  trust::Record r;
  std::string_view body;
  std::vector<trust::KeySignature> signatures;
  std::string why;
  if (!trust::ParseRecord(record_text, &r, &body, &signatures, &why)) {
    *error = "the given record cannot be read (" + why + ")";
    return false;
  }
  *sequence = r.sequence;
  const fs::path root = fs::u8path(tree);
  const std::string index_rel = IndexPath(r.index.sha256);
  std::string text;
  trust::VersionIndex index;
  if (!ReadBound(root, index_rel, r.index, &text, error)) return false;
  if (!trust::ParseIndexBody(BodyOf(text), &index, &why)) {
    *error = index_rel + " does not read: " + why;
    return false;
  }
  out->insert(index_rel);
  AddEarlierIndexes(root, index_rel, out);
  for (std::uint32_t v = 2; v <= r.root; ++v) out->insert(RootPath(v));
  manifest::Manifest m;
  for (const auto& [version, digest] : index.manifests) {
    if (!AddVersion(root, version, digest, out, &m, error)) return false;
  }
  if (!index.manifests.empty()) AddUnchangedNotices(root, m, out);
  AddMetadataDeltas(root, index, out);
  std::string current;
  if (ReadPathFile(root / "lists" / "latest", &current) && current == record_text) out->insert("lists/latest");
  return true;
}

}  // namespace patchset
