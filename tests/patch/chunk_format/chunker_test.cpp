#include "patch/chunk_format/chunker.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "chunk_bytes.h"

namespace {

using chunks::Chunker;
using chunks::ChunkerParams;
using chunks_test::NoiseBytes;

// Chunk lengths of `data`, cut as the publisher cuts a file: each call sees
// max_size bytes or the rest of the file.
std::vector<std::size_t> Lengths(const ChunkerParams& params, const std::string& data) {
  Chunker chunker(params);
  std::vector<std::size_t> lengths;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  for (std::size_t at = 0; at < data.size();) {
    lengths.push_back(chunker.NextCut(bytes + at, data.size() - at));
    at += lengths.back();
  }
  return lengths;
}

std::vector<std::string> Pieces(const ChunkerParams& params, const std::string& data) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  for (std::size_t length : Lengths(params, data)) {
    pieces.push_back(data.substr(at, length));
    at += length;
  }
  return pieces;
}

ChunkerParams Small() { return {64, 256, 1024, 2, 7}; }

struct PinnedCase {
  const char* name;
  ChunkerParams params;
  std::string data;
  std::vector<std::size_t> lengths;
};

// The cut points of fixed inputs. Publisher and launchers must cut alike
// forever: a change here means every published index stops matching what
// a launcher finds on disk, so these numbers may never be edited to make a
// test pass. (They were cross-checked against a separate script of the same
// rule: splitmix64 gear table, top-bit masks.)
TEST(Chunker, CutsOfFixedInputsNeverDrift) {
  const PinnedCase cases[] = {
      {"defaults on noise", ChunkerParams{}, NoiseBytes(200000, 42),
       {24570, 17903, 19529, 17251, 29731, 17100, 16806, 16931, 16717, 18265, 5197}},
      {"small sizes on noise", Small(), NoiseBytes(6000, 9),
       {294, 169, 257, 354, 290, 305, 286, 264, 443, 377, 275, 286, 107, 281, 264, 145, 156, 259, 329, 88, 382, 389}},
      {"other seed, same noise", ChunkerParams{64, 256, 1024, 2, 8}, NoiseBytes(6000, 9),
       {264, 450, 238, 280, 271, 303, 378, 265, 270, 354, 269, 263, 291, 287, 181, 263, 278, 270, 269, 556}},
      {"no normalization", ChunkerParams{64, 256, 1024, 0, 7}, NoiseBytes(6000, 9),
       {74, 143, 141, 197, 171, 1024, 680, 232, 117, 260, 342, 326, 690, 156, 348, 799, 300}},
      {"zeros cut only at max", Small(), std::string(3000, '\0'), {1024, 1024, 952}},
      {"shorter than min", Small(), NoiseBytes(50, 3), {50}},
      {"empty", Small(), std::string(), {}},
  };
  for (const PinnedCase& c : cases) {
    EXPECT_EQ(Lengths(c.params, c.data), c.lengths) << c.name;
  }
}

TEST(Chunker, LengthsStayWithinTheParameters) {
  for (const ChunkerParams& params : {ChunkerParams{}, Small(), ChunkerParams{64, 256, 1024, 0, 7}}) {
    const std::string data = NoiseBytes(300000, params.max_size);
    const auto lengths = Lengths(params, data);
    std::size_t total = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
      total += lengths[i];
      EXPECT_LE(lengths[i], params.max_size);
      if (i + 1 < lengths.size()) {
        EXPECT_GE(lengths[i], params.min_size);
      }
    }
    EXPECT_EQ(total, data.size());
    // Normalized chunking gathers lengths around the average.
    const double mean = double(total) / double(lengths.size());
    EXPECT_GT(mean, params.avg_size * 0.7) << params.avg_size;
    EXPECT_LT(mean, params.avg_size * 1.5) << params.avg_size;
  }
}

// The point of content-defined cuts: an insertion or a removal changes the
// chunks next to it and no others, so the rest of the file is found again.
TEST(Chunker, EditsChangeOnlyTheChunksNearThem) {
  const ChunkerParams params;
  const std::string before = NoiseBytes(1 << 20, 1234);
  const std::string inserted = before.substr(0, 500000) + NoiseBytes(100, 77) + before.substr(500000);
  const std::string removed = before.substr(0, 700000) + before.substr(700333);
  const auto old_pieces = Pieces(params, before);
  const std::set<std::string> old_set(old_pieces.begin(), old_pieces.end());
  for (const std::string& after : {inserted, removed}) {
    const auto pieces = Pieces(params, after);
    int fresh = 0;
    for (const std::string& p : pieces) fresh += old_set.count(p) == 0;
    EXPECT_GE(fresh, 1);
    EXPECT_LE(fresh, 3);
    // The same holds in order: the file's tail is cut exactly as before.
    EXPECT_EQ(pieces.back(), old_pieces.back());
  }
}

TEST(Chunker, ValidParams) {
  struct Case {
    ChunkerParams params;
    bool valid;
  };
  const Case cases[] = {
      {ChunkerParams{}, true},
      {{64, 64, 64, 0, 1}, true},
      {{0, 256, 1024, 2, 1}, false},
      {{512, 256, 1024, 2, 1}, false},
      {{64, 2048, 1024, 2, 1}, false},
      {{64, 300, 1024, 2, 1}, false},
      {{64, 256, (16u << 20) + 1, 2, 1}, false},
      {{64, 256, 1024, 8, 1}, false},
      {{64, 256, 1024, 7, 1}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chunks::ValidParams(c.params), c.valid)
        << c.params.min_size << "/" << c.params.avg_size << "/" << c.params.max_size << " n" << c.params.normalization;
}

}  // namespace
