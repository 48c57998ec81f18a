// The plan of a build, on files made for each case: what it takes from the
// output file of a stopped run and from local files, what it fetches and
// by how many requests. Every plan is also checked for soundness against
// the actual bytes: each chunk it copies lies where it says, each chunk it
// fetches is fetched once, and its ranges hold their pieces.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

#include "chunk_test_support.h"
#include "patch/chunk_assembly/build_plan.h"

namespace {

using namespace chunk_tests;
using chunks::BuildPlan;
using chunks::ChunkSource;

constexpr std::size_t KiB = 1024;
// Built on the first call and then shared by the cases; the helpers below work on copies, so no
// case changes it for the next.
const std::string& Old() {
  static const std::string old = RandomBytes(1024 * KiB, 1);
  return old;
}
// Replace keeps the length, so the bytes after the edit keep their offsets, while Insert moves
// them on by what.size().
std::string Replace(std::string s, std::size_t at, const std::string& with) { return s.replace(at, with.size(), with); }
std::string Insert(std::string s, std::size_t at, const std::string& what) { return s.insert(at, what); }

// A local file to set up for the plan. For kMissing nothing is created at the path, for kFolder a
// directory is, and bytes is used only for kFile.
struct Seed {
  enum Kind { kFile, kMissing, kFolder } kind = kFile;
  std::string bytes;
};
Seed Missing() { return {Seed::kMissing, {}}; }
Seed Folder() { return {Seed::kFolder, {}}; }

// A seed's position in seeds is the number ChunkSource::file is checked against. Without partial
// no output file is written, though the plan still gets its path.
struct Scenario {
  std::string target;
  std::vector<Seed> seeds;
  std::optional<std::string> partial;
  std::optional<std::string> earlier;  // a version published before, whose pack the new one reuses
};

// One row of the table. make runs inside the test, so a row costs no random bytes until then.
// ranges is compared with Runs(), not with plan.ranges.size(). The byte figures are limits rather
// than exact sums, because an edit of a few bytes costs the whole chunks it touches.
struct PlanCase {
  const char* label;
  std::function<Scenario()> make;
  std::size_t ranges;
  bool worth_it;
  std::uint64_t max_fetch;  // fetch_bytes at most
  std::uint64_t min_local;  // bytes copied or in place at least
  std::function<void(const BuildPlan&, const chunks::ChunkIndex&)> more = nullptr;
};

// GoogleTest finds this by its name and prints the label instead of a dump of the object's bytes.
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.label; }

// The runs of neighbouring pieces the plan fetches: ranges that only the
// request ceiling split count as one.
std::size_t Runs(const BuildPlan& plan) {
  std::size_t runs = 0;
  for (std::size_t r = 0; r < plan.ranges.size(); ++r) {
    const auto& range = plan.ranges[r];
    const auto* prev = r > 0 ? &plan.ranges[r - 1] : nullptr;
    // A range that starts within the join gap of the one before it could have been joined to it;
    // ExpectSound accepts such a pair only where the ceiling forced the split, so here it adds no
    // run.
    const bool continues =
        prev && prev->pack == range.pack && range.offset <= prev->offset + prev->length + chunks::kJoinGapBytes;
    if (!continues) ++runs;
  }
  return runs;
}

// Adds up the chunks copied from one file, in raw bytes. Chunks in place are not counted, so for
// kOutputFile this is what the plan copies from one spot of the output file to another.
std::uint64_t BytesFromFile(const BuildPlan& plan, const chunks::ChunkIndex& index, std::uint32_t file) {
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < plan.sources.size(); ++i)
    if (plan.sources[i].kind == ChunkSource::Kind::kCopy && plan.sources[i].file == file) n += index.chunks[i].length;
  return n;
}

// What holds for every plan, whatever the files.
void ExpectSound(const Scenario& s, const chunks::ChunkIndex& index, const BuildPlan& plan) {
  // The loops below use one number for a chunk and its source, so unequal sizes must end the check
  // here.
  ASSERT_EQ(plan.sources.size(), index.chunks.size());
  // The chunks follow each other without gaps, so the sum of the lengths so far is the chunk's
  // offset in the target: after chunks of 10000 and 20000 bytes the third starts at 30000.
  std::uint64_t at = 0;
  // Counts for each place in the file how many fetched pieces will fill it. A piece fetched for a
  // repeated chunk names several places in targets.
  std::vector<int> fetched_as_target(index.chunks.size(), 0);
  for (const auto& range : plan.ranges)
    for (const auto& piece : range.pieces)
      for (auto t : piece.targets) ++fetched_as_target[t];
  for (std::size_t i = 0; i < index.chunks.size(); ++i) {
    const auto& c = index.chunks[i];
    const ChunkSource& src = plan.sources[i];
    const std::string bytes = s.target.substr(at, c.length);
    if (src.kind == ChunkSource::Kind::kInPlace) {
      EXPECT_EQ(s.partial->substr(at, c.length), bytes) << "chunk " << i << " in place";
    } else if (src.kind == ChunkSource::Kind::kCopy) {
      // kOutputFile stands for the output file and is no position in seeds. For any other number
      // at() throws if there is no such seed, which fails the test instead of reading past the
      // vector.
      const std::string& from = src.file == chunks::kOutputFile ? *s.partial : s.seeds.at(src.file).bytes;
      EXPECT_EQ(from.substr(src.offset, c.length), bytes) << "chunk " << i << " copied";
    }
    // Exactly one source per place: a count of 2 means two pieces write it, and a count of 1 on a
    // copied or in-place chunk means a needless fetch.
    EXPECT_EQ(fetched_as_target[i], src.kind == ChunkSource::Kind::kFetch ? 1 : 0) << "chunk " << i;
    at += c.length;
  }
  // Keyed by digest, not by chunk number, so the same content fetched under two numbers is caught
  // too.
  std::set<crypto::Sha256Digest> fetched;
  // fetch adds up range lengths, which are stored bytes and include joined gaps; missing adds up
  // raw lengths of the fetched pieces. The two can differ either way.
  std::uint64_t fetch = 0, missing = 0;
  for (std::size_t r = 0; r < plan.ranges.size(); ++r) {
    const auto& range = plan.ranges[r];
    ASSERT_FALSE(range.pieces.empty());
    const auto& first = index.chunks[range.pieces.front().chunk];
    const auto& last = index.chunks[range.pieces.back().chunk];
    // A range begins and ends on a piece, so gap bytes are paid for only between pieces, not at
    // the ends.
    EXPECT_EQ(range.offset, first.pack_offset);
    EXPECT_EQ(range.offset + range.length, last.pack_offset + last.stored_length);
    // A range holds more than one piece only up to the request ceiling.
    if (range.pieces.size() > 1) {
      EXPECT_LE(range.length, chunks::kMaxRangeBytes) << "range " << r;
    }
    // Neighbours are apart by more than the join gap, or the next piece
    // would have taken the range past the ceiling.
    if (r > 0 && plan.ranges[r - 1].pack == range.pack) {
      const auto& prev = plan.ranges[r - 1];
      const bool apart = range.offset > prev.offset + prev.length + chunks::kJoinGapBytes;
      // Measures from the start of the previous range to the end of this one's first piece, which
      // is the length the previous range would have had with that piece joined.
      const bool full = first.pack_offset + first.stored_length - prev.offset > chunks::kMaxRangeBytes;
      EXPECT_TRUE(apart || full) << "ranges " << r - 1 << " and " << r;
    }
    for (const auto& piece : range.pieces) {
      EXPECT_TRUE(fetched.insert(index.chunks[piece.chunk].sha256).second) << "chunk fetched twice";
      missing += index.chunks[piece.chunk].length;
    }
    fetch += range.length;
  }
  EXPECT_EQ(plan.fetch_bytes, fetch);
  EXPECT_EQ(plan.missing_bytes, missing);
  // Here a chunk counts once for every place it fills, unlike in missing_bytes: one of 20 KiB
  // fetched for two places adds 20 KiB there and 40 KiB here. Only this sum, with the copied and
  // in-place bytes, makes up the whole file.
  std::uint64_t fetched_places = 0;
  for (std::size_t i = 0; i < index.chunks.size(); ++i)
    if (plan.sources[i].kind == ChunkSource::Kind::kFetch) fetched_places += index.chunks[i].length;
  EXPECT_EQ(plan.in_place_bytes + plan.copy_bytes + fetched_places, index.file_size);
}

// After make come the number of runs, worth_it, the most bytes to fetch and the fewest to find
// locally. The multiples of 32 KiB are slack for chunks that lie across an edit or a seam.
const PlanCase kCases[] = {
    {"same file", [] { return Scenario{Old(), {{Seed::kFile, Old()}}}; }, 0, true, 0, 1024 * KiB},
    {"edit in the middle: one range",
     [] { return Scenario{Replace(Old(), 512 * KiB, RandomBytes(3000, 2)), {{Seed::kFile, Old()}}}; }, 1, true,
     3000 + 4 * 32 * KiB, 1024 * KiB - 3000 - 4 * 32 * KiB},
    {"insertion shifts the rest: one range",
     [] { return Scenario{Insert(Old(), 300 * KiB, RandomBytes(1000, 3)), {{Seed::kFile, Old()}}}; }, 1, true,
     1000 + 4 * 32 * KiB, 1024 * KiB - 4 * 32 * KiB},
    {"chunks moved in from another local file",
     [] {
       // The target is 600 + 150 + 424 = 1174 KiB. Only chunks across the seams at 600 and 750 KiB
       // are in neither local file, hence two ranges.
       std::string other = RandomBytes(1024 * KiB, 7);
       return Scenario{Old().substr(0, 600 * KiB) + other.substr(200 * KiB, 150 * KiB) + Old().substr(600 * KiB),
                       {{Seed::kFile, Old()}, {Seed::kFile, other}}};
     },
     2, true, 8 * 32 * KiB, 1174 * KiB - 8 * 32 * KiB,
     [](const BuildPlan& plan, const chunks::ChunkIndex& index) {
       EXPECT_GE(BytesFromFile(plan, index, 1), 100 * KiB);
     }},
    {"a chunk repeated in the file is fetched once",
     [] {
       std::string fresh = RandomBytes(200 * KiB, 9);
       return Scenario{Old().substr(0, 300 * KiB) + fresh + Old().substr(300 * KiB, 300 * KiB) + fresh +
                           Old().substr(600 * KiB),
                       {{Seed::kFile, Old()}}};
     },
     2, true, 200 * KiB + 8 * 32 * KiB, 1024 * KiB - 8 * 32 * KiB,
     [](const BuildPlan& plan, const chunks::ChunkIndex&) {
       // Each comparison adds 1 for a piece that fills more than one place.
       std::size_t shared = 0;
       for (const auto& r : plan.ranges)
         for (const auto& p : r.pieces) shared += p.targets.size() > 1;
       EXPECT_GE(shared, 15u) << "the repeated block's chunks are each fetched for both places";
     }},
    {"edits 30 KiB apart: joined over the gap",
     [] {
       // The extra 30 KiB in the limits is for the unchanged bytes between the edits, which the
       // joined request downloads along with them.
       return Scenario{Replace(Replace(Old(), 400 * KiB, RandomBytes(500, 4)), 430 * KiB, RandomBytes(500, 5)),
                       {{Seed::kFile, Old()}}};
     },
     1, true, 30 * KiB + 8 * 32 * KiB, 1024 * KiB - 30 * KiB - 8 * 32 * KiB},
    {"edits 300 KiB apart: two ranges",
     [] {
       return Scenario{Replace(Replace(Old(), 200 * KiB, RandomBytes(500, 4)), 500 * KiB, RandomBytes(500, 5)),
                       {{Seed::kFile, Old()}}};
     },
     2, true, 8 * 32 * KiB, 1024 * KiB - 8 * 32 * KiB},
    {"70 % new: not worth it",
     [] { return Scenario{Old().substr(0, 300 * KiB) + RandomBytes(724 * KiB, 6), {{Seed::kFile, Old()}}}; }, 1,
     false, 724 * KiB + 32 * KiB, 300 * KiB - 32 * KiB},
    {"half new: still worth it",
     [] { return Scenario{Old().substr(0, 512 * KiB) + RandomBytes(512 * KiB, 6), {{Seed::kFile, Old()}}}; }, 1,
     true, 512 * KiB + 32 * KiB, 512 * KiB - 32 * KiB},
    {"output file of a killed run: its chunks stay in place",
     [] {
       // The zeros bring the file to its full 1024 KiB, so only the content tells the written part
       // from the rest. At most the chunk across 600 KiB is lost from that part.
       std::string target = RandomBytes(1024 * KiB, 11);
       return Scenario{target, {}, target.substr(0, 600 * KiB) + std::string(424 * KiB, '\0')};
     },
     1, true, 424 * KiB + 32 * KiB, 600 * KiB - 32 * KiB,
     [](const BuildPlan& plan, const chunks::ChunkIndex&) {
       EXPECT_GE(plan.in_place_bytes, 600 * KiB - 32 * KiB);
       EXPECT_EQ(plan.copy_bytes, 0u);
     }},
    {"killed run plus the old file",
     [] {
       std::string target = Replace(Old(), 700 * KiB, RandomBytes(2000, 12));
       return Scenario{target, {{Seed::kFile, Old()}}, target.substr(0, 400 * KiB) + std::string(624 * KiB, '\0')};
     },
     1, true, 2000 + 4 * 32 * KiB, 1024 * KiB - 2000 - 4 * 32 * KiB,
     [](const BuildPlan& plan, const chunks::ChunkIndex&) {
       // The old file holds these first 400 KiB as well, so this also shows that a chunk in place
       // is preferred to a copy from a seed.
       EXPECT_GE(plan.in_place_bytes, 400 * KiB - 32 * KiB);
       EXPECT_GE(plan.copy_bytes, 200 * KiB);
     }},
    {"a chunk in place serves its repeats",
     [] {
       // The second copy of fresh starts at 850 KiB, where the output file has only zeros, and the
       // old file does not hold it. Its chunks must come from the first copy, in place at the
       // start.
       std::string fresh = RandomBytes(150 * KiB, 15);
       std::string target = fresh + Old().substr(0, 700 * KiB) + fresh;
       return Scenario{target, {{Seed::kFile, Old()}}, target.substr(0, 200 * KiB) + std::string(800 * KiB, '\0')};
     },
     1, true, 4 * 32 * KiB, 1000 * KiB - 4 * 32 * KiB,
     [](const BuildPlan& plan, const chunks::ChunkIndex& index) {
       EXPECT_GE(BytesFromFile(plan, index, chunks::kOutputFile), 100 * KiB);
     }},
    {"output file of another file gives nothing",
     [] { return Scenario{Old(), {}, RandomBytes(1024 * KiB, 12)}; }, 1, false, 1024 * KiB, 0},
    {"missing and unreadable seeds are skipped",
     [] { return Scenario{Old(), {Missing(), Folder(), {Seed::kFile, Old()}}}; }, 0, true, 0, 1024 * KiB},
    {"a chunk in several local files is copied from the first that holds it",
     [] { return Scenario{Old(), {{Seed::kFile, RandomBytes(300 * KiB, 20)}, {Seed::kFile, Old()},
                                   {Seed::kFile, Old()}, {Seed::kFile, Old()}}}; },
     0, true, 0, 1024 * KiB,
     [](const BuildPlan& plan, const chunks::ChunkIndex& index) {
       EXPECT_EQ(BytesFromFile(plan, index, 1), 1024 * KiB) << "the scan is the same whichever thread cut which file";
     }},
    {"a damaged file repairs from itself",
     [] {
       return Scenario{Old(), {{Seed::kFile, Replace(Replace(Old(), 100 * KiB, RandomBytes(200, 13)), 800 * KiB,
                                                       RandomBytes(200, 14))}}};
     },
     2, true, 8 * 32 * KiB, 1024 * KiB - 8 * 32 * KiB},
    {"chunks in two packs, nothing local: one range in each",
     [] { return Scenario{Replace(Old(), 500 * KiB, RandomBytes(3000, 16)), {}, std::nullopt, Old()}; }, 2, false,
     1024 * KiB + 2 * 32 * KiB, 0,
     [](const BuildPlan& plan, const chunks::ChunkIndex&) {
       // The chunks the edit replaced leave a hole in the first pack's range, small enough to be
       // joined over.
       EXPECT_EQ(plan.ranges.front().pack, 0u);
       EXPECT_EQ(plan.ranges.back().pack, 1u);
     }},
    {"the earlier version as a seed: only the new pack is asked",
     [] { return Scenario{Replace(Old(), 500 * KiB, RandomBytes(3000, 16)), {{Seed::kFile, Old()}}, std::nullopt, Old()}; },
     1, true, 3000 + 4 * 32 * KiB, 1024 * KiB - 3000 - 4 * 32 * KiB,
     [](const BuildPlan& plan, const chunks::ChunkIndex&) { EXPECT_EQ(plan.ranges[0].pack, 1u); }},
};

class ChunkPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(ChunkPlan, FindsLocalChunksAndGroupsTheRest) {
  const PlanCase& c = GetParam();
  const Scenario s = c.make();
  // Publishing against the earlier version lets the new index refer to that version's pack as well
  // as its own.
  const Published p = s.earlier ? Publish(s.target, Publish(*s.earlier)) : Publish(s.target);
  ScratchDir dir;
  chunks::PlanInputs in;
  for (std::size_t i = 0; i < s.seeds.size(); ++i) {
    std::string path = dir.File("seed" + std::to_string(i));
    if (s.seeds[i].kind == Seed::kFile) WriteFile(path, s.seeds[i].bytes);
    if (s.seeds[i].kind == Seed::kFolder) fs::create_directory(path);
    // Also done for a missing seed, so that positions here and in s.seeds stay the same.
    in.seeds.push_back(path);
  }
  in.partial_path = dir.File("partial");
  if (s.partial) WriteFile(in.partial_path, *s.partial);

  BuildPlan plan;
  std::string why;
  ASSERT_EQ(chunks::PlanBuild(p.index, in, &plan, &why), 1) << why;
  // A failed ASSERT in there only leaves that function; the checks below still run.
  ExpectSound(s, p.index, plan);
  EXPECT_EQ(Runs(plan), c.ranges);
  EXPECT_EQ(plan.worth_it, c.worth_it) << plan.missing_bytes << " of " << p.index.file_size << " missing";
  EXPECT_LE(plan.fetch_bytes, c.max_fetch);
  EXPECT_GE(plan.copy_bytes + plan.in_place_bytes, c.min_local);
  if (c.more) c.more(plan, p.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChunkPlan, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PlanCase>& info) {
                           std::string name;
                           // GoogleTest allows only letters, digits and underscores in these
                           // names. The index keeps them unique: "70 % new: not worth it" becomes
                           // 7_70___new__not_worth_it.
                           for (const char* l = info.param.label; *l; ++l)
                             name += std::isalnum(static_cast<unsigned char>(*l)) ? *l : '_';
                           return std::to_string(info.index) + "_" + name;
                         });

// The seed is a real file, so there is something to read when the stop is asked for. The result 0
// sets a stop apart from the 1 of a finished plan.
TEST(ChunkPlanStop, AStopWhileReadingEndsThePlan) {
  const Published p = Publish(Old());
  ScratchDir dir;
  WriteFile(dir.File("seed"), Old());
  chunks::PlanInputs in;
  in.seeds = {dir.File("seed")};
  in.stop = [] { return true; };
  BuildPlan plan;
  std::string why;
  EXPECT_EQ(chunks::PlanBuild(p.index, in, &plan, &why), 0);
  EXPECT_EQ(why, "stopped");
}

}  // namespace
