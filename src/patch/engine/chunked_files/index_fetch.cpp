#include "patch/engine/chunked_files/index_fetch.h"

#include "patch/chunk_format/chunk_index.h"
#include "patch/delta/text_delta.h"
#include "patch/engine/chunked_files/known_metadata.h"
#include "patch/manifest/file_digest.h"
#include "platform/file_system.h"

namespace chunked {
namespace {

bool Held(const manifest::ChunkBinding& b, const IndexSources& s, std::string* text) {
  const std::string name = known::IndexName(b.index.sha256);
  return known::Read(s.temporary_chunks, name, b.index, text) ||
         (!s.known_folder.empty() && known::Read(s.known_folder, name, b.index, text));
}

void Keep(const manifest::ChunkBinding& b, const IndexSources& s, const std::string& text) {
  known::KeepPlain(s.temporary_chunks, known::IndexName(b.index.sha256), text);
}

std::vector<std::string> Addresses(const IndexSources& s, const std::string& path) {
  std::vector<std::string> addresses;
  for (const std::string& base : s.file_bases) addresses.push_back(base + "/" + path);
  return addresses;
}

bool Whole(const manifest::ChunkBinding& b, const IndexSources& s, std::string* text, std::string* why) {
  // A mirror whose index is not the bound one is passed over like one that fails.
  delivery::Room::Small got = s.room->FetchFirst(
      Addresses(s, b.index_path), static_cast<std::size_t>(b.index.size),
      [&b](const std::string& body) { return manifest::DigestOf(body) == b.index; }, s.stop);
  if (got.failure != delivery::Failure::kNone) {
    *why = "its index could not be fetched: " + got.why;
    return false;
  }
  *text = std::move(got.body);
  return true;
}

// A delta is worth a try only from an index the client holds, or one it
// fetches to plan anyway: the installed version's for the same file.
bool ByDelta(const manifest::ChunkBinding& b, const manifest::ChunkBinding& base, const IndexSources& s,
             std::string* text) {
  std::string reference, why;
  if (!Held(base, s, &reference)) {
    if (!Whole(base, s, &reference, &why)) return false;
    Keep(base, s, reference);
  }
  const std::string path = ".chunks/deltas/" + delta::PairName(base.index.sha256, b.index.sha256);
  std::string built;
  delivery::Room::Small got = s.room->FetchFirst(
      Addresses(s, path), static_cast<std::size_t>(b.index.size),
      [&](const std::string& body) {
        return delta::ApplyTextDelta(reference, body, static_cast<std::size_t>(b.index.size), &built, &why) &&
               manifest::DigestOf(built) == b.index;
      },
      s.stop);
  if (got.failure != delivery::Failure::kNone) return false;
  *text = std::move(built);
  return true;
}

}  // namespace

bool IndexText(const manifest::ChunkBinding& binding, const manifest::ChunkBinding* base, const IndexSources& s,
               std::string* text, std::string* why) {
  if (binding.index.size > chunks::kMaxIndexBytes) {
    *why = "its index is larger than a launcher reads";
    return false;
  }
  if (Held(binding, s, text)) return true;
  if (!s.room) {
    *why = "no address to fetch its index from";
    return false;
  }
  const bool usable_base = base && !(base->index == binding.index) && base->index.size <= chunks::kMaxIndexBytes;
  if (!(usable_base && ByDelta(binding, *base, s, text)) && !Whole(binding, s, text, why)) return false;
  Keep(binding, s, *text);
  return true;
}

}  // namespace chunked
