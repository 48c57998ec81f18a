// Any bytes as a chunk index, as the launcher reads one it fetched: an
// index that reads must describe exactly the file it names (every chunk
// within the parameters and inside its pack, lengths adding up to the
// file's size) and come back byte for byte from the publisher's writer,
// since the format has one encoding per index. The same bytes as a stored
// chunk: a zstd frame from the network never decodes to a chunk whose
// digest it cannot know.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "patch/chunk_format/chunk_codec.h"
#include "patch/chunk_format/chunk_index.h"

namespace {

bool Sound(const chunks::ChunkIndex& index) {
  std::uint64_t total = 0;
  for (const chunks::ChunkEntry& c : index.chunks) {
    if (c.length == 0 || c.length > index.params.max_size || c.pack >= index.packs.size()) return false;
    const std::uint64_t pack_size = index.packs[c.pack].size;
    if (c.pack_offset > pack_size || c.stored_length > pack_size - c.pack_offset) return false;
    total += c.length;
  }
  return chunks::ValidParams(index.params) && total == index.file_size;
}

void DecodeAsChunk(std::string_view bytes) {
  chunks::ChunkEntry entry;
  entry.length = 16384;  // as the seed frame holds
  entry.stored_length = static_cast<std::uint32_t>(bytes.size());
  entry.codec = chunks::Codec::kZstd;
  std::string raw;
  if (chunks::DecodeChunk(entry, bytes, &raw)) std::abort();  // the digest is all zeros
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  DecodeAsChunk(bytes);
  chunks::ChunkIndex index;
  std::string why;
  if (chunks::ParseIndex(bytes, &index, &why) == 0) return 0;
  if (!Sound(index) || chunks::FormatIndex(index) != bytes) std::abort();
  return 0;
}
