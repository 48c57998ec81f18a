/*
 * Goes through the client in order and gives each file of at least the threshold size one binding,
 * either kept from the newest manifest or made by cutting the file. One PublishedChunks is shared
 * by the whole run and grows as each cut file is finished, so later files can point at chunks that
 * earlier ones stored.
 */
#include "chunk_store/client_chunks.h"

#include <memory>
#include <system_error>

#include "chunk_store/file_chunks.h"
#include "chunk_store/published_chunks.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

// chunks::IndexPath has to give this same folder: FileIndexBuilder places an index here by its
// file name alone, while the binding carries the whole path.
constexpr char kStoreFolder[] = ".chunks";

// An unchanged file keeps the binding the newest manifest gave it, when
// that index describes a file of its size.
bool ReuseBinding(const ClientChunkInput& in, const PublishedChunks& published, const ClientFile& f,
                  std::uint64_t size, manifest::ChunkBinding* binding) {
  // Files are matched by address, so `changed` must point at the very elements of the vector in
  // `files`; pointers to copies would make every file look unchanged.
  if (in.changed == nullptr || in.changed->count(&f)) return false;
  auto it = published.newest_bindings.find(f.path.InstallPath());
  // Every path in newest_bindings needs an entry in newest_file_sizes, since at() throws without
  // one.
  if (it == published.newest_bindings.end() || published.newest_file_sizes.at(it->first) != size) return false;
  *binding = it->second;
  return true;
}

bool CutFile(const fs::path& store, const ClientFile& f, PublishedChunks* published, ChunkFigures* figures,
             manifest::ChunkBinding* binding, std::string* error) {
  const chunks::ChunkerParams params;
  FileIndexBuilder builder(store, params, published, figures);
  builder.Reserve(f.Size());
  std::unique_ptr<std::istream> content = f.Open();
  manifest::FileDigest whole;
  auto add = [&](std::string_view chunk, std::string* e) { return builder.Add(chunk, e); };
  if (!*content || !ForEachChunk(*content, params, add, &whole, error)) {
    *error = "cannot cut " + f.path.utf8 + " into chunks" + (error->empty() ? "" : ": " + *error);
    return false;
  }
  // Finish needs the digest of the whole file, so it can run only after the last chunk was added.
  return builder.Finish(whole, f.path.InstallPath(), binding, error);
}

}  // namespace

bool RefuseChunkStoreCollision(const std::vector<ClientFile>& files, std::string* error) {
  const std::string prefix = std::string(kStoreFolder) + "/";
  for (const ClientFile& f : files) {
    // The slash in the prefix limits the match to the folder itself: ".chunks/a" is refused,
    // ".chunks2/a" is not.
    if (f.path.fold.rfind(prefix, 0) != 0) continue;
    *error = "\"" + f.path.utf8 + "\": a top folder named " + kStoreFolder +
             " would lie in the tree's chunk store (files/" + kStoreFolder + "); rename it";
    return false;
  }
  return true;
}

bool PublishClientChunks(const ClientChunkInput& in, std::vector<manifest::ChunkBinding>* bindings,
                         ChunkFigures* figures, std::string* error) {
  bindings->clear();
  if (in.threshold == 0) return true;
  PublishedChunks published;
  if (!ReadPublishedChunks(in.tree, in.published, &published, error)) return false;
  const fs::path store = fs::u8path(in.tree) / "files" / kStoreFolder;
  for (const ClientFile& f : *in.files) {
    const std::uint64_t size = f.Size();
    if (size < in.threshold) continue;
    manifest::ChunkBinding binding;
    if (ReuseBinding(in, published, f, size, &binding)) {
      ++figures->reused;
    } else if (!CutFile(store, f, &published, figures, &binding, error)) {
      return false;
    }
    bindings->push_back(std::move(binding));
  }
  return true;
}

std::string ChunkFiguresText(const ChunkFigures& f) {
  return "chunk store: " + std::to_string(f.files) + " files cut, " + std::to_string(f.reused) +
         " unchanged kept their index, " + std::to_string(f.packs) + " new packs holding " +
         std::to_string(f.new_chunks) + " new chunks (" + std::to_string(f.new_bytes) + " bytes, " +
         std::to_string(f.stored_bytes) + " stored)\n";
}

}  // namespace patchset
