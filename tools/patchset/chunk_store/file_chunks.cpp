/*
 * Keeps the unread bytes between `start` and `end` of one buffer, refills it when the chunker
 * could run short, and passes each cut to the visitor after hashing it. The visitor's view points
 * into that buffer, so it must copy whatever it keeps past the call.
 */
#include "chunk_store/file_chunks.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace patchset {
namespace {

constexpr std::size_t kWindow = 8u << 20;

// Moves what is left of the window to its front and reads up to its end.
std::size_t Refill(std::istream& in, std::vector<char>* window, std::size_t start, std::size_t end) {
  std::memmove(window->data(), window->data() + start, end - start);
  std::size_t held = end - start;
  in.read(window->data() + held, static_cast<std::streamsize>(window->size() - held));
  return held + static_cast<std::size_t>(in.gcount());
}

}  // namespace

bool ForEachChunk(std::istream& in, const chunks::ChunkerParams& params, const ChunkVisitor& visit,
                  manifest::FileDigest* whole, std::string* error) {
  const chunks::Chunker chunker(params);
  // At twice max_size or more, a refill with under max_size bytes left always has room to reach
  // max_size.
  std::vector<char> window(std::max<std::size_t>(kWindow, 2 * std::size_t(params.max_size)));
  crypto::Sha256 hash;
  whole->size = 0;
  std::size_t start = 0, end = 0;
  bool ended = false;
  for (;;) {
    // The chunker must see max_size bytes, or everything up to the end.
    if (!ended && end - start < params.max_size) {
      end = Refill(in, &window, start, end);
      start = 0;
      // A short read sets the stream's fail state, which marks the end. A stream that exactly
      // fills the window ends at a later refill that reads nothing.
      ended = !in;
      if (in.bad()) {
        *error = "a read failed";
        return false;
      }
    }
    if (start == end) break;
    const auto* at = reinterpret_cast<const unsigned char*>(window.data() + start);
    const std::size_t length = chunker.NextCut(at, end - start);
    const std::string_view chunk(window.data() + start, length);
    hash.Update(chunk.data(), chunk.size());
    whole->size += length;
    if (!visit(chunk, error)) return false;
    start += length;
  }
  // Set only after a full walk; an empty stream gets here with size 0 and no visit.
  whole->sha256 = hash.Final();
  return true;
}

}  // namespace patchset
