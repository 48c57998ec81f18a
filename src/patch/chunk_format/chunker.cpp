#include "patch/chunk_format/chunker.h"

#include <algorithm>

namespace chunks {
namespace {

constexpr std::uint32_t kLargestSize = 16u << 20;

int Log2(std::uint32_t power_of_two) {
  int bits = 0;
  while ((1u << bits) < power_of_two) ++bits;
  return bits;
}

// The gear table is splitmix64 (Steele, Lea, Flood 2014) started at
// gear_seed: 256 draws, one per byte value. The publisher and every
// launcher derive the same table from the seed the index names, so the
// table never has to travel and a new seed gives a new, unrelated table.
std::array<std::uint64_t, 256> GearTable(std::uint64_t seed) {
  std::array<std::uint64_t, 256> table{};
  std::uint64_t state = seed;
  for (std::uint64_t& entry : table) {
    state += 0x9e3779b97f4a7c15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    entry = z ^ (z >> 31);
  }
  return table;
}

// A mask of the `bits` highest bits of the hash. The gear hash shifts left
// once a byte, so its high bits mix the most recent 64 bytes and its low
// bits only the last few: the top bits are the ones worth testing.
std::uint64_t TopBits(int bits) { return bits == 0 ? 0 : ~0ull << (64 - bits); }

}  // namespace

bool ValidParams(const ChunkerParams& p) {
  if (p.min_size == 0 || p.min_size > p.avg_size || p.avg_size > p.max_size || p.max_size > kLargestSize) return false;
  if ((p.avg_size & (p.avg_size - 1)) != 0) return false;
  const int bits = Log2(p.avg_size);
  return p.normalization < static_cast<std::uint32_t>(bits) && bits + static_cast<int>(p.normalization) <= 64;
}

Chunker::Chunker(const ChunkerParams& params) : params_(params), gear_(GearTable(params.gear_seed)) {
  // Normalized chunking: a cut before avg_size needs more zero bits (rarer),
  // one after it fewer (likelier), which gathers chunk sizes around avg_size.
  const int bits = Log2(params.avg_size);
  const int norm = static_cast<int>(params.normalization);
  mask_small_ = TopBits(bits + norm);
  mask_large_ = TopBits(bits - norm);
}

std::size_t Chunker::NextCut(const unsigned char* data, std::size_t size) const {
  if (size <= params_.min_size) return size;
  const std::size_t end = std::min<std::size_t>(size, params_.max_size);
  const std::size_t normal = std::min<std::size_t>(end, params_.avg_size);
  // Nothing before min_size can be a cut, so its bytes are not even hashed;
  // 64 bytes after it the hash no longer depends on where hashing began.
  std::uint64_t hash = 0;
  std::size_t i = params_.min_size;
  for (; i < normal; ++i) {
    hash = (hash << 1) + gear_[data[i]];
    if ((hash & mask_small_) == 0) return i + 1;
  }
  for (; i < end; ++i) {
    hash = (hash << 1) + gear_[data[i]];
    if ((hash & mask_large_) == 0) return i + 1;
  }
  return end;
}

}  // namespace chunks
