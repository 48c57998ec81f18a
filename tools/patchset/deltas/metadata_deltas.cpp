/*
 * Writes deltas between recent and new metadata files, for chunk indexes and for manifests. Both
 * writers take their recent versions from RecentManifests and pass each pair to WritePair, which
 * decides whether the delta is worth a file and updates the shared figures. Files are named by the
 * digests of both ends, so a pair is made once and found again by name. The index deltas need only
 * the bindings of the new version, while the manifest deltas read its manifest back from the tree.
 */
#include "deltas/metadata_deltas.h"

#include <filesystem>
#include <map>
#include <vector>

#include "patch/delta/text_delta.h"
#include "patch/manifest/file_digest.h"
#include "tree_manifest.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

// The last `count` versions before `version` that have a manifest, newest first.
bool RecentManifests(const MetadataDeltaInput& in, int version, std::vector<manifest::Manifest>* out,
                     std::string* error) {
  for (auto it = in.history->lists.rbegin(); it != in.history->lists.rend(); ++it) {
    // The limit counts manifests collected, not versions looked at. With a limit of 3, version 105
    // and lists 101 to 105, the result is 104, 103 and 102.
    if (static_cast<int>(out->size()) >= in.versions) break;
    if (it->first >= version) continue;
    manifest::Manifest m;
    bool present = false;
    if (!ReadTreeManifest(in.tree, it->first, &m, &present, error)) return false;
    if (!present) break;  // an unsigned stretch: nothing older counts
    out->push_back(std::move(m));
  }
  return true;
}

// Writes the delta from `base` to `target` at `path` unless it is there or not worth it.
bool WritePair(const std::string& base, const std::string& target, const fs::path& path, std::size_t* written,
               MetadataDeltaFigures* figures, std::string* error) {
  std::error_code ec;
  // The name carries the digests of both ends, so a file already there is taken to be this pair
  // and is not read again.
  if (fs::exists(path, ec)) return true;
  std::string delta;
  // A target of 1600 bytes needs a delta under 1600 - 100 = 1500. Below 16 bytes the division
  // gives 0 and the delta must just be smaller. A delta that cannot be made counts as not worth
  // it, not as an error.
  if (!delta::MakeTextDelta(base, target, &delta) || delta.size() >= target.size() - target.size() / 16) {
    ++figures->not_worth;
    return true;
  }
  if (!WriteTreeFile(path, delta, error)) return false;
  // The counter is the caller's choice of figures->indexes or figures->manifests, which lets one
  // function serve both kinds.
  ++*written;
  figures->bytes += delta.size();
  return true;
}

// The delta's name is built from the digests in the manifests, so the bytes read must match them,
// or the name would promise other ends than the delta has.
bool ReadBound(const fs::path& path, const manifest::FileDigest& want, std::string* text, std::string* error) {
  if (ReadPathFile(path, text) && manifest::DigestOf(*text) == want) return true;
  *error = Utf8Path(path) + " is not the file its manifest binds";
  return false;
}

}  // namespace

bool WriteIndexDeltas(const MetadataDeltaInput& in, const PublishedVersion& v, MetadataDeltaFigures* figures,
                      std::string* error) {
  if (in.versions <= 0 || v.chunks.empty()) return true;
  std::vector<manifest::Manifest> recent;
  if (!RecentManifests(in, v.version, &recent, error)) return false;
  const fs::path files = fs::u8path(in.tree) / "files";
  for (const manifest::Manifest& m : recent) {
    // The pointers lead into m.chunks, which stays unchanged while this map lives.
    std::map<std::string, const manifest::ChunkBinding*> before;
    for (const manifest::ChunkBinding& b : m.chunks) before[b.file_path] = &b;
    for (const manifest::ChunkBinding& now : v.chunks) {
      auto it = before.find(now.file_path);
      // A file without an index in that version has nothing to start from, and an unchanged index
      // needs no delta.
      if (it == before.end() || it->second->index == now.index) continue;
      const manifest::ChunkBinding& old = *it->second;
      const fs::path out = files / ".chunks" / "deltas" / delta::PairName(old.index.sha256, now.index.sha256);
      std::string base, target;
      std::error_code ec;
      // WritePair makes the same test, but asking here saves reading and hashing both indexes.
      if (fs::exists(out, ec)) continue;
      if (!ReadBound(files / fs::u8path(old.index_path), old.index, &base, error) ||
          !ReadBound(files / fs::u8path(now.index_path), now.index, &target, error) ||
          !WritePair(base, target, out, &figures->indexes, figures, error))
        return false;
    }
  }
  return true;
}

// Run before the new manifest is in the tree, this finds no target and returns true with nothing
// written.
bool WriteManifestDeltas(const MetadataDeltaInput& in, int version, MetadataDeltaFigures* figures,
                         std::string* error) {
  if (in.versions <= 0) return true;
  const fs::path lists = fs::u8path(in.tree) / "lists";
  std::string target;
  if (!ReadPathFile(lists / (std::to_string(version) + ".manifest"), &target)) return true;  // unsigned
  const manifest::FileDigest to = manifest::DigestOf(target);
  std::vector<manifest::Manifest> recent;
  if (!RecentManifests(in, version, &recent, error)) return false;
  for (const manifest::Manifest& m : recent) {
    std::string base;
    // The file is read again as raw text because both the delta and the digest in its name are
    // taken over its exact bytes, not over the parsed manifest.
    if (!ReadPathFile(lists / (std::to_string(m.version) + ".manifest"), &base)) continue;
    const fs::path out = lists / "deltas" / delta::PairName(manifest::DigestOf(base).sha256, to.sha256);
    if (!WritePair(base, target, out, &figures->manifests, figures, error)) return false;
  }
  return true;
}

std::string MetadataDeltaFiguresText(const MetadataDeltaFigures& figures) {
  if (figures.manifests + figures.indexes + figures.not_worth == 0) return std::string();
  return "metadata deltas: " + std::to_string(figures.manifests) + " of manifests, " +
         std::to_string(figures.indexes) + " of chunk indexes (" + std::to_string(figures.bytes) + " bytes), " +
         std::to_string(figures.not_worth) + " not worth writing\n";
}

}  // namespace patchset
