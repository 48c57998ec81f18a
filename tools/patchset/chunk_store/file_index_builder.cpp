#include "chunk_store/file_index_builder.h"

#include "chunk_store/immutable_file.h"
#include "patch/chunk_format/chunk_codec.h"

namespace fs = std::filesystem;

namespace patchset {

FileIndexBuilder::FileIndexBuilder(const fs::path& store, const chunks::ChunkerParams& params,
                                   PublishedChunks* known, ChunkFigures* figures)
    : store_(store), known_(known), figures_(figures), pack_(store) {
  index_.params = params;
}

// Packs are numbered in the order the file first refers to them.
std::uint32_t FileIndexBuilder::PackNumber(const chunks::PackRef& pack) {
  auto [it, added] = pack_numbers_.emplace(pack.sha256, static_cast<std::uint32_t>(index_.packs.size()));
  if (added) index_.packs.push_back(pack);
  return it->second;
}

void FileIndexBuilder::Reserve(std::uint64_t file_size) {
  // A little above the average: the chunker's cuts cluster around it.
  index_.chunks.reserve(static_cast<std::size_t>(file_size / index_.params.avg_size * 5 / 4 + 16));
}

bool FileIndexBuilder::StoreNew(std::string_view chunk, chunks::ChunkEntry* entry, std::string* error) {
  std::string stored;
  entry->codec = chunks::EncodeChunk(chunk, &stored);
  entry->stored_length = static_cast<std::uint32_t>(stored.size());
  if (!pack_.Append(stored, &entry->pack_offset, error)) return false;
  if (new_pack_ == kNoPack) {  // its name is known only once it is whole
    new_pack_ = static_cast<std::uint32_t>(index_.packs.size());
    index_.packs.emplace_back();
  }
  entry->pack = new_pack_;
  fresh_[entry->sha256] = static_cast<std::uint32_t>(index_.chunks.size());
  ++figures_->new_chunks;
  figures_->new_bytes += chunk.size();
  figures_->stored_bytes += stored.size();
  return true;
}

bool FileIndexBuilder::Add(std::string_view chunk, std::string* error) {
  chunks::ChunkEntry entry;
  entry.sha256 = crypto::Sha256Of(chunk);
  entry.length = static_cast<std::uint32_t>(chunk.size());
  if (const ChunkPlace* place = known_->Find(entry.sha256)) {
    entry.pack = PackNumber(known_->packs[place->pack]);
    entry.pack_offset = place->offset;
    entry.stored_length = place->stored_length;
    entry.codec = place->codec;
  } else if (auto it = fresh_.find(entry.sha256); it != fresh_.end()) {
    entry = index_.chunks[it->second];  // repeated inside the file: stored once
  } else if (!StoreNew(chunk, &entry, error)) {
    return false;
  }
  index_.chunks.push_back(entry);
  return true;
}

bool FileIndexBuilder::PlaceIndex(const std::string& bytes, std::string* error) {
  // What is published must read as a launcher reads it.
  chunks::ChunkIndex check;
  std::string why;
  if (chunks::ParseIndex(bytes, &check, &why) == 0) {
    *error = "the chunk index made does not read: " + why;
    return false;
  }
  const fs::path path = store_ / fs::path(chunks::IndexPath(crypto::Sha256Of(bytes))).filename();
  return PlaceImmutableBytes(path, bytes, error);
}

bool FileIndexBuilder::Finish(const manifest::FileDigest& file, const std::string& installed_path,
                              manifest::ChunkBinding* binding, std::string* error) {
  if (new_pack_ != kNoPack) {
    chunks::PackRef& ref = index_.packs[new_pack_];
    if (!pack_.Finish(&ref, error)) return false;
    // Each entry leaves fresh_ as it joins the store's: the two are never whole at once.
    for (auto it = fresh_.begin(); it != fresh_.end(); it = fresh_.erase(it)) {
      const chunks::ChunkEntry& entry = index_.chunks[it->second];
      known_->Add(it->first, ref, entry.pack_offset, entry.stored_length, entry.codec);
    }
    ++figures_->packs;
  }
  index_.file_size = file.size;
  index_.file_sha256 = file.sha256;
  const std::string bytes = chunks::FormatIndex(index_);
  // The entries are in `bytes` now; the check below parses them again.
  std::vector<chunks::ChunkEntry>().swap(index_.chunks);
  if (!PlaceIndex(bytes, error)) return false;
  binding->file_path = installed_path;
  binding->index = manifest::DigestOf(bytes);
  binding->index_path = chunks::IndexPath(binding->index.sha256);
  ++figures_->files;
  return true;
}

}  // namespace patchset
