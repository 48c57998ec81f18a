/*
 * Reduces the chunks to fetch to distinct pieces, sorts these by pack and offset, then sweeps
 * once, growing the last range or opening a new one. The sweep looks only at the last range, so it
 * depends on the sort.
 */
#include "patch/chunk_assembly/fetch_ranges.h"

#include <algorithm>
#include <unordered_map>

#include "patch/chunk_assembly/local_chunks.h"

namespace chunks {
namespace {

std::vector<FetchPiece> DistinctPieces(const ChunkIndex& index, const std::vector<ChunkSource>& sources) {
  std::vector<FetchPiece> pieces;
  std::unordered_map<crypto::Sha256Digest, std::size_t, DigestHash> by_digest;
  for (std::uint32_t i = 0; i < index.chunks.size(); ++i) {
    if (sources[i].kind != ChunkSource::Kind::kFetch) continue;
    // For a digest seen before, emplace changes nothing and yields the first piece's position:
    // equal chunks 2 and 5 make one piece, chunk 2 with targets 2 and 5.
    auto [it, added] = by_digest.emplace(index.chunks[i].sha256, pieces.size());
    if (added) pieces.push_back({i, {}});
    pieces[it->second].targets.push_back(i);
  }
  return pieces;
}

std::uint64_t PieceEnd(const ChunkEntry& c) { return c.pack_offset + c.stored_length; }

}  // namespace

std::vector<PackRange> GroupFetches(const ChunkIndex& index, const std::vector<ChunkSource>& sources,
                                    std::uint64_t join_gap) {
  std::vector<FetchPiece> pieces = DistinctPieces(index, sources);
  std::sort(pieces.begin(), pieces.end(), [&](const FetchPiece& a, const FetchPiece& b) {
    const ChunkEntry &x = index.chunks[a.chunk], &y = index.chunks[b.chunk];
    return x.pack != y.pack ? x.pack < y.pack : x.pack_offset < y.pack_offset;
  });
  std::vector<PackRange> ranges;
  for (FetchPiece& piece : pieces) {
    const ChunkEntry& c = index.chunks[piece.chunk];
    PackRange* last = ranges.empty() ? nullptr : &ranges.back();
    // With a gap of 65536, a range of 100000 bytes at offset 0 takes a piece at 165536 but not at
    // 165537. The size cap only prevents joining, so a larger chunk still gets a range of its own.
    bool joins = last && last->pack == c.pack && c.pack_offset <= last->offset + last->length + join_gap &&
                 PieceEnd(c) - last->offset <= kMaxRangeBytes;
    if (!joins) {
      ranges.push_back({c.pack, c.pack_offset, 0, {}});
      last = &ranges.back();
    }
    // The maximum keeps the range from shrinking when a piece ends inside bytes already covered.
    last->length = std::max(last->length, PieceEnd(c) - last->offset);
    last->pieces.push_back(std::move(piece));
  }
  return ranges;
}

}  // namespace chunks
