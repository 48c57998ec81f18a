#include "chunk_store/published_chunks.h"

#include <filesystem>
#include <system_error>

#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

// The publisher reads its own tree: the body is taken as signed, without
// the key (the tool holds only the secret half, and may sign with a newer
// key than older manifests were).
bool ReadManifest(const fs::path& path, manifest::Manifest* m, std::string* error) {
  std::string text, why;
  std::string_view body;
  crypto::Signature signature{};
  if (ReadPathFile(path, &text) && manifest::SplitSigned(text, &body, &signature, &why) &&
      manifest::ParseBody(body, m, &why))
    return true;
  *error = Utf8Path(path) + " does not read: " + why;
  return false;
}

bool ReadBoundIndex(const fs::path& files, const manifest::ChunkBinding& b, chunks::ChunkIndex* index,
                    std::string* error) {
  const fs::path path = files / fs::path(b.index_path);
  std::string bytes, why;
  if (!ReadPathFile(path, &bytes) || manifest::DigestOf(bytes) != b.index) {
    *error = Utf8Path(path) + " is missing or differs from what its manifest binds";
    return false;
  }
  if (chunks::ParseIndex(bytes, index, &why) == 0) {
    *error = Utf8Path(path) + " does not read: " + why;
    return false;
  }
  return true;
}

// Each index is read once, however many manifests bind it; `sizes` keeps
// the file size of every index read so far.
bool AddManifest(const fs::path& root, const manifest::Manifest& m, bool newest,
                 std::map<std::string, std::uint64_t>* sizes, PublishedChunks* out, std::string* error) {
  for (const manifest::ChunkBinding& b : m.chunks) {
    if (!sizes->count(b.index_path)) {
      chunks::ChunkIndex index;
      if (!ReadBoundIndex(root / "files", b, &index, error)) return false;
      out->AddIndex(index);
      (*sizes)[b.index_path] = index.file_size;
    }
    if (!newest) continue;
    out->newest_bindings[b.file_path] = b;
    out->newest_file_sizes[b.file_path] = sizes->at(b.index_path);
  }
  return true;
}


}  // namespace

std::uint32_t PublishedChunks::PackNumber(const chunks::PackRef& pack) {
  auto [it, added] = pack_numbers_.emplace(pack.sha256, static_cast<std::uint32_t>(packs.size()));
  if (added) packs.push_back(pack);
  return it->second;
}

void PublishedChunks::Add(const crypto::Sha256Digest& chunk, const chunks::PackRef& pack, std::uint64_t offset,
                          std::uint32_t stored_length, chunks::Codec codec) {
  if (places.count(chunk)) return;
  places.emplace(chunk, ChunkPlace{PackNumber(pack), stored_length, offset, codec});
}

void PublishedChunks::AddIndex(const chunks::ChunkIndex& index) {
  for (const chunks::ChunkEntry& c : index.chunks) Add(c.sha256, index.packs[c.pack], c.pack_offset, c.stored_length, c.codec);
}

const ChunkPlace* PublishedChunks::Find(const crypto::Sha256Digest& chunk) const {
  auto it = places.find(chunk);
  return it == places.end() ? nullptr : &it->second;
}

bool ReadPublishedChunks(const std::string& tree, const std::set<int>& versions, PublishedChunks* out,
                         std::string* error) {
  *out = PublishedChunks();
  const fs::path root = fs::u8path(tree);
  std::map<std::string, std::uint64_t> sizes;
  // Oldest first, so that a chunk that several packs hold is always taken
  // from the earliest one. An unsigned version has no manifest.
  for (int version : versions) {
    const fs::path path = root / "lists" / (std::to_string(version) + ".manifest");
    std::error_code ec;
    if (!fs::exists(path, ec)) continue;
    manifest::Manifest m;
    const bool newest = version == *versions.rbegin();
    if (!ReadManifest(path, &m, error) || !AddManifest(root, m, newest, &sizes, out, error)) return false;
  }
  return true;
}

}  // namespace patchset
