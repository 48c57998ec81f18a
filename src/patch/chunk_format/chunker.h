// Content-defined chunking (normalized FastCDC with a gear hash): cut
// points depend on the bytes around them, not on their offset, so an edit
// that inserts or removes bytes moves only the cuts next to it and every
// other chunk of the file keeps its bytes and its digest. The publisher
// cuts each large file this way; the launcher cuts its local files with the
// same parameters (read from the chunk index) to find the chunks it has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <array>

namespace chunks {

struct ChunkerParams {
  std::uint32_t min_size = 4 * 1024;
  std::uint32_t avg_size = 16 * 1024;   // a power of two
  std::uint32_t max_size = 64 * 1024;
  std::uint32_t normalization = 2;      // bits the masks move around avg_size
  std::uint64_t gear_seed = 0x746f6c6d61726b31ull;  // "tolmark1": the gear table's source
  bool operator==(const ChunkerParams&) const = default;
};

// False for parameters no chunker should run with (zero or unordered sizes,
// an average that is not a power of two, sizes above 16 MiB, a
// normalization that leaves no mask bits).
bool ValidParams(const ChunkerParams& params);

class Chunker {
 public:
  explicit Chunker(const ChunkerParams& params);  // params must be valid

  // The length of the chunk that starts at `data`. `size` is what the
  // caller holds from there: at least max_size bytes, or everything up to
  // the end of the file. The result lies in [1, min(size, max_size)]; it is
  // `size` only where size <= min_size or no cut point came first.
  std::size_t NextCut(const unsigned char* data, std::size_t size) const;

  const ChunkerParams& params() const { return params_; }

 private:
  ChunkerParams params_;
  std::uint64_t mask_small_ = 0;  // the stricter mask, before avg_size
  std::uint64_t mask_large_ = 0;  // the looser mask, after it
  std::array<std::uint64_t, 256> gear_{};
};

}  // namespace chunks
