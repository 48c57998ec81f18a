// Whole builds: a new version made from the old one and pack ranges served
// by nginx (206) and by the fault server (a server that ignores Range, a
// mirror that breaks off mid-range), a pack with a damaged chunk, and a
// build stopped half-way and run again.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>
#include <set>

#include "chunk_test_support.h"
#include "patch/chunk_assembly/build_plan.h"
#include "patch/chunk_assembly/chunk_builder.h"
#include "patch/chunk_assembly/range_fetcher.h"
#include "patch/chunk_assembly/seed_scan.h"
#include "small_disk.h"

namespace {

using namespace chunk_tests;

constexpr std::size_t KiB = 1024;

// 2 MiB: random bytes, then text whose chunks the pack stores compressed.
std::string OldVersion() { return RandomBytes(1536 * KiB, 21) + TextBytes(512 * KiB, 22); }

// Six small edits 300 KiB apart (two in the text), one of them growing the file.
std::string NewVersion(const std::string& old) {
  std::string s = old;
  for (int i = 0; i < 6; ++i) s.replace((100 + 300 * i) * KiB, 700, RandomBytes(700, 30 + i));
  return s.insert(1000 * KiB, TextBytes(3000, 40));
}

struct Outcome {
  int result = -1;
  std::string why;
  chunks::BuildFailure failure = chunks::BuildFailure::kNone;
  std::vector<std::uint64_t> progress;
};

class ChunkBuild : public ::testing::Test {
 protected:
  void Serve(const std::string& target, const Published* earlier = nullptr) {
    nginx_ = Nginx();
    fault_ = FaultServer();
    if (!nginx_.available || !fault_.available) GTEST_SKIP() << "test servers not running (CTest fixtures)";
    site_ = "chunks" + std::to_string(std::random_device()());
    published_ = earlier ? Publish(target, *earlier) : Publish(target);
    ServePacks(ServedRoot() / site_, published_);
  }
  void TearDown() override {
    std::error_code ec;
    if (!site_.empty()) fs::remove_all(ServedRoot() / site_, ec);
  }

  std::string OnNginx() const { return nginx_.Url("/" + site_ + "/"); }
  std::string OnFault(const std::string& mode) const { return fault_.Url("/" + mode + "/" + site_ + "/"); }
  std::string Output() const { return dir_.File(output_name_); }
  std::string Seed() const { return dir_.File("old"); }

  chunks::BuildPlan Plan() {
    chunks::PlanInputs in;
    in.partial_path = Output();
    in.seeds = {Seed()};
    chunks::BuildPlan plan;
    std::string why;
    EXPECT_EQ(chunks::PlanBuild(published_.index, in, &plan, &why), 1) << why;
    return plan;
  }

  // One build on `slots` new transports; `stop_at` ends it once that many
  // bytes were fetched.
  Outcome Build(const chunks::BuildPlan& plan, std::vector<std::string> bases, std::size_t slots,
            std::uint64_t stop_at = UINT64_MAX) {
    transports_.clear();
    chunks::BuildInputs in;
    in.index = &published_.index;
    in.plan = &plan;
    in.seeds = {Seed()};
    in.output_path = Output();
    in.base_urls = std::move(bases);
    for (std::size_t i = 0; i < slots; ++i) {
      transports_.push_back(std::make_unique<CountingTransport>());
      in.transports.push_back(transports_.back().get());
    }
    Outcome run;
    in.progress = [&](std::uint64_t fetched) { run.progress.push_back(fetched); };
    in.stop = [&] { return !run.progress.empty() && run.progress.back() >= stop_at; };
    run.result = chunks::BuildFile(in, &run.why, &run.failure);
    return run;
  }

  std::vector<CountingTransport::Request> Requests() const {
    std::vector<CountingTransport::Request> all;
    for (const auto& t : transports_) {
      auto r = t->requests();
      all.insert(all.end(), r.begin(), r.end());
    }
    return all;
  }
  static std::string RangeOf(std::uint64_t offset, std::uint64_t length) {
    return "Range: bytes=" + std::to_string(offset) + "-" + std::to_string(offset + length - 1);
  }

  TestServer nginx_, fault_;
  std::string site_;
  Published published_;
  ScratchDir dir_;
  std::string output_name_ = "output";
  std::vector<std::unique_ptr<CountingTransport>> transports_;
};

TEST_F(ChunkBuild, NewVersionFromTheOldOneAndOneRangeRequestPerEdit) {
  const std::string old = OldVersion(), target = NewVersion(old);
  Serve(target);
  WriteFile(Seed(), old);
  const chunks::BuildPlan plan = Plan();
  ASSERT_EQ(plan.ranges.size(), 6u);
  ASSERT_LT(plan.fetch_bytes, target.size() / 10);

  Outcome run = Build(plan, {OnNginx()}, 2);
  ASSERT_EQ(run.result, 1) << run.why;
  EXPECT_TRUE(ReadFile(Output()) == target);
  std::vector<std::string> asked, planned;
  for (const auto& r : Requests()) asked.push_back(r.header);
  for (const auto& r : plan.ranges) planned.push_back(RangeOf(r.offset, r.length));
  std::sort(asked.begin(), asked.end());
  std::sort(planned.begin(), planned.end());
  EXPECT_EQ(asked, planned) << "one request per planned range, nothing else";
  ASSERT_FALSE(run.progress.empty());
  EXPECT_TRUE(std::is_sorted(run.progress.begin(), run.progress.end()));
  EXPECT_EQ(run.progress.back(), plan.fetch_bytes);
}

TEST_F(ChunkBuild, AServerThatIgnoresRangeServesTheWholePackAndStillBuilds) {
  const std::string old = OldVersion(), target = NewVersion(old);
  Serve(target);
  WriteFile(Seed(), old);
  const chunks::BuildPlan plan = Plan();
  Outcome run = Build(plan, {OnFault("norange")}, 2);
  ASSERT_EQ(run.result, 1) << run.why;
  EXPECT_TRUE(ReadFile(Output()) == target);
  EXPECT_EQ(Requests().size(), plan.ranges.size());
  EXPECT_EQ(run.progress.back(), plan.fetch_bytes);
}

// The first mirror sends 1000 bytes of the first range and hangs up; the
// second continues from the byte where it stopped and, having served well,
// is asked first for every later range.
TEST_F(ChunkBuild, AMirrorThatBreaksOffHandsTheRangeToTheNextFromThatByte) {
  const std::string old = OldVersion(), target = NewVersion(old);
  Serve(target);
  WriteFile(Seed(), old);
  const chunks::BuildPlan plan = Plan();
  Outcome run = Build(plan, {OnFault("drop-1000"), OnNginx()}, 1);
  ASSERT_EQ(run.result, 1) << run.why;
  EXPECT_TRUE(ReadFile(Output()) == target);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), plan.ranges.size() + 1);
  const auto& first = plan.ranges[0];
  EXPECT_EQ(requests[0].url.rfind(OnFault("drop-1000"), 0), 0u);
  EXPECT_EQ(requests[0].header, RangeOf(first.offset, first.length));
  EXPECT_EQ(requests[1].url.rfind(OnNginx(), 0), 0u);
  EXPECT_EQ(requests[1].header, RangeOf(first.offset + 1000, first.length - 1000));
  for (std::size_t i = 2; i < requests.size(); ++i) EXPECT_EQ(requests[i].url.rfind(OnNginx(), 0), 0u) << i;
  EXPECT_EQ(run.progress.back(), plan.fetch_bytes);
}

TEST_F(ChunkBuild, ADamagedChunkInThePackFailsTheBuildAndIsNeverKept) {
  const std::string old = OldVersion(), target = NewVersion(old);
  Serve(target);
  WriteFile(Seed(), old);
  const chunks::BuildPlan plan = Plan();
  ASSERT_GE(plan.ranges.size(), 3u);
  // One byte changed in the first piece of the second range; the pack keeps its name.
  const chunks::FetchPiece& bad = plan.ranges[1].pieces.front();
  std::string pack = published_.packs[0];
  pack[published_.index.chunks[bad.chunk].pack_offset + 10] ^= 0x40;
  WriteFile(ServedRoot() / site_ / chunks::PackPath(published_.index.packs[0].sha256), pack);

  Outcome run = Build(plan, {OnNginx()}, 1);
  EXPECT_EQ(run.result, 0);
  EXPECT_NE(run.why.find("does not match its digest"), std::string::npos) << run.why;
  EXPECT_EQ(Requests().size(), 2u) << "the build ends at the damaged range";
  // What the output file holds is only what was checked: a new plan finds
  // the chunks of the first range in place, and not the damaged one.
  const chunks::BuildPlan again = Plan();
  for (auto t : bad.targets) EXPECT_EQ(again.sources[t].kind, chunks::ChunkSource::Kind::kFetch);
  for (const auto& piece : plan.ranges[0].pieces)
    for (auto t : piece.targets) EXPECT_EQ(again.sources[t].kind, chunks::ChunkSource::Kind::kInPlace);
}

// What the engine does after a failed build rests on its kind: a failure
// of the output file stops the patch with its reason (the archive would be
// fetched into the same folder on the same drive, to meet the same end),
// while a failure of the mirrors or of the bytes hands the file to its
// archive. The drive that fills is a small tmpfs, where one can be mounted.
TEST_F(ChunkBuild, FailuresOfTheOutputAreToldApartFromTheMirrorsAndTheBytes) {
  const std::string old = OldVersion(), target = NewVersion(old);
  Serve(target);
  WriteFile(Seed(), old);
  using chunks::BuildFailure;
  enum class Arrange { kNone, kMissingFolder, kFolderInTheWay, kDriveFills, kDamagedPack };
  struct Case {
    const char* name;
    Arrange arrange;
    bool on_nginx;  // else a mirror that answers 404
    BuildFailure kind;
    const char* why;
  } cases[] = {
      {"the output's folder is missing", Arrange::kMissingFolder, true, BuildFailure::kOutput, "cannot create"},
      {"a folder is in the output's place", Arrange::kFolderInTheWay, true, BuildFailure::kOutput, "cannot create"},
      {"the drive fills", Arrange::kDriveFills, true, BuildFailure::kOutput, "cannot write the output file"},
      {"the mirror has no pack", Arrange::kNone, false, BuildFailure::kOther, "status 404"},
      {"a chunk of the pack is damaged", Arrange::kDamagedPack, true, BuildFailure::kOther, "does not match its digest"},
  };
  for (const Case& c : cases) {
    output_name_ = "output";
    std::unique_ptr<test_support::SmallDisk> disk;
    switch (c.arrange) {
      case Arrange::kMissingFolder: output_name_ = "missing/output"; break;
      case Arrange::kFolderInTheWay: fs::create_directories(dir_.path() / "folder" / "x"), output_name_ = "folder"; break;
      case Arrange::kDriveFills:
        // Less than the file: its first writes fit, a later one does not.
        disk = std::make_unique<test_support::SmallDisk>(dir_.path() / "small", 640 * KiB);
        if (!disk->available()) {
          std::cout << "[ note ] " << c.name << " not run: " << disk->why() << "\n";
          continue;
        }
        output_name_ = "small/output";
        break;
      case Arrange::kDamagedPack: {  // a byte of a chunk the plan fetches
        const chunks::BuildPlan before = Plan();
        const std::uint32_t bad = before.ranges[0].pieces.front().chunk;
        std::string pack = published_.packs[0];
        pack[published_.index.chunks[bad].pack_offset + 10] ^= 0x40;
        WriteFile(ServedRoot() / site_ / chunks::PackPath(published_.index.packs[0].sha256), pack);
        break;
      }
      case Arrange::kNone: break;
    }
    const chunks::BuildPlan plan = Plan();
    Outcome run = Build(plan, {c.on_nginx ? OnNginx() : OnFault("status-404")}, 2);
    EXPECT_EQ(run.result, 0) << c.name;
    EXPECT_EQ(run.failure, c.kind) << c.name << ": " << run.why;
    EXPECT_NE(run.why.find(c.why), std::string::npos) << c.name << ": " << run.why;
  }
}

// Stopped half-way on two slots, the next run fetches only what the first
// did not bring, give or take the chunk each slot had half received.
TEST_F(ChunkBuild, AStoppedBuildResumesFetchingOnlyWhatIsLeft) {
  const std::string old = OldVersion();
  std::string target = NewVersion(old);
  target.replace(1200 * KiB, 300 * KiB, RandomBytes(300 * KiB, 50));  // one long range
  Serve(target);
  WriteFile(Seed(), old);
  const chunks::BuildPlan first = Plan();
  Outcome stopped = Build(first, {OnNginx()}, 2, first.fetch_bytes / 2);
  ASSERT_EQ(stopped.result, 0);
  EXPECT_EQ(stopped.why, "stopped");
  const std::uint64_t fetched = stopped.progress.back();
  EXPECT_LT(fetched, first.fetch_bytes);

  const chunks::BuildPlan second = Plan();
  const std::uint64_t max_stored = published_.index.params.max_size + 1024;
  EXPECT_LE(fetched + second.fetch_bytes, first.fetch_bytes + 2 * max_stored);
  EXPECT_GT(second.in_place_bytes, 0u);
  Outcome rerun = Build(second, {OnNginx()}, 2);
  ASSERT_EQ(rerun.result, 1) << rerun.why;
  EXPECT_TRUE(ReadFile(Output()) == target);
  EXPECT_EQ(Requests().size(), second.ranges.size());
}

// The new version's index names the earlier version's pack for the chunks
// it kept and a new pack for the rest.
TEST_F(ChunkBuild, ChunksFromTheEarlierAndTheNewPack) {
  const std::string old = OldVersion(), target = NewVersion(old);
  const Published earlier = Publish(old);
  Serve(target, &earlier);
  ASSERT_EQ(published_.index.packs.size(), 2u);
  const std::string old_pack = chunks::PackUrl(OnNginx(), published_.index.packs[0].sha256);
  const std::string new_pack = chunks::PackUrl(OnNginx(), published_.index.packs[1].sha256);

  // Without the old file everything comes over the network: ranges of both
  // packs (the old pack's over the request ceiling, in more than one).
  const chunks::BuildPlan everything = Plan();
  ASSERT_GE(everything.ranges.size(), 2u);
  Outcome run = Build(everything, {OnNginx()}, 2);
  ASSERT_EQ(run.result, 1) << run.why;
  EXPECT_TRUE(ReadFile(Output()) == target);
  std::set<std::string> urls;
  for (const auto& r : Requests()) urls.insert(r.url);
  EXPECT_EQ(urls, (std::set<std::string>{old_pack, new_pack}));

  // With it, only the new pack is asked.
  fs::remove(Output());
  WriteFile(Seed(), old);
  const chunks::BuildPlan update = Plan();
  run = Build(update, {OnNginx()}, 2);
  ASSERT_EQ(run.result, 1) << run.why;
  EXPECT_TRUE(ReadFile(Output()) == target);
  ASSERT_EQ(Requests().size(), update.ranges.size());
  for (const auto& r : Requests()) EXPECT_EQ(r.url, new_pack);
}

// Builds that need no server at all.
class ChunkBuildLocal : public ::testing::Test {
 protected:
  ScratchDir dir_;
};

TEST_F(ChunkBuildLocal, AFileMadeOfLocalChunksNeedsNoTransport) {
  const std::string target = RandomBytes(300 * KiB, 60) + TextBytes(300 * KiB, 61);
  WriteFile(dir_.path() / "copy", target);
  const Published p = Publish(target);
  // A bigger output file of an earlier run is cut to size.
  WriteFile(dir_.path() / "out", RandomBytes(900 * KiB, 62));
  chunks::PlanInputs pin;
  pin.seeds = {dir_.File("missing"), dir_.File("copy")};
  pin.partial_path = dir_.File("out");
  chunks::BuildPlan plan;
  std::string why;
  ASSERT_EQ(chunks::PlanBuild(p.index, pin, &plan, &why), 1) << why;
  ASSERT_TRUE(plan.ranges.empty());

  chunks::BuildInputs in{&p.index, &plan, pin.seeds, pin.partial_path};
  ASSERT_EQ(chunks::BuildFile(in, &why), 1) << why;
  EXPECT_TRUE(ReadFile(dir_.path() / "out") == target);
}

TEST_F(ChunkBuildLocal, ASeedChangedAfterThePlanFailsTheBuild) {
  const std::string target = RandomBytes(400 * KiB, 63);
  WriteFile(dir_.path() / "seed", target);
  const Published p = Publish(target);
  chunks::PlanInputs pin;
  pin.seeds = {dir_.File("seed")};
  pin.partial_path = dir_.File("out");
  chunks::BuildPlan plan;
  std::string why;
  ASSERT_EQ(chunks::PlanBuild(p.index, pin, &plan, &why), 1) << why;
  ASSERT_TRUE(plan.ranges.empty());
  WriteFile(dir_.path() / "seed", RandomBytes(400 * KiB, 64));

  chunks::BuildInputs in{&p.index, &plan, pin.seeds, pin.partial_path};
  EXPECT_EQ(chunks::BuildFile(in, &why), 0);
  EXPECT_NE(why.find("does not match its index"), std::string::npos) << why;
}

// A local file described by the index of its installed version instead of
// its bytes: the plan places every chunk without opening it (the file does
// not even exist while the plan is made), and the build holds each copied
// chunk to its digest as it reads it.
TEST_F(ChunkBuildLocal, AKnownFileIsPlacedUnreadAndEachCopyIsCheckedAsItIsRead) {
  const std::string old = RandomBytes(300 * KiB, 70) + TextBytes(300 * KiB, 71);
  const Published known = Publish(old);
  // The new version: the old bytes moved behind 40 KiB of new ones, which a
  // local copy cannot give.
  const std::string fresh = RandomBytes(40 * KiB, 72);
  const Published target = Publish(fresh + old);
  chunks::ChunkLocator located;
  for (const chunks::ChunkEntry& c : target.index.chunks) located.Want(c.sha256, c.length);
  chunks::RecordKnown(known.index, 0, &located);
  chunks::PlanInputs pin;
  pin.seeds = {dir_.File("seed")};
  pin.scanned = &located;
  chunks::BuildPlan plan;
  std::string why;
  ASSERT_EQ(chunks::PlanBuild(target.index, pin, &plan, &why), 1) << why;
  ASSERT_TRUE(plan.worth_it);
  std::uint64_t copied = 0;
  for (std::size_t i = 0; i < plan.sources.size(); ++i) {
    if (plan.sources[i].kind != chunks::ChunkSource::Kind::kCopy) continue;
    EXPECT_TRUE(plan.sources[i].check) << "chunk " << i << " was placed unread";
    copied += target.index.chunks[i].length;
  }
  EXPECT_GT(copied, old.size() - 40 * KiB);

  // No server here: the chunks the known file cannot give come from a
  // second local file that is read (its copies unchecked), which holds the
  // new bytes and where they meet the old ones.
  WriteFile(dir_.path() / "fresh", fresh + old.substr(0, 128 * KiB));
  chunks::ChunkLocator scanned_too = located;
  chunks::ChunkLocator rest;
  for (std::size_t i = 0; i < plan.sources.size(); ++i)
    if (plan.sources[i].kind == chunks::ChunkSource::Kind::kFetch)
      rest.Want(target.index.chunks[i].sha256, target.index.chunks[i].length);
  ASSERT_EQ(chunks::ScanSeeds(target.index.params, {std::string(), dir_.File("fresh")}, nullptr, &rest), 1);
  for (const chunks::ChunkEntry& c : target.index.chunks)
    if (const chunks::LocalChunk* where = rest.Find(c.sha256)) scanned_too.Found(c.sha256, *where);
  pin.seeds = {dir_.File("seed"), dir_.File("fresh")};
  pin.scanned = &scanned_too;
  ASSERT_EQ(chunks::PlanBuild(target.index, pin, &plan, &why), 1) << why;
  ASSERT_TRUE(plan.ranges.empty());

  struct Case {
    const char* label;
    std::string seed;
    int result;
    chunks::BuildFailure failure;
  };
  std::string damaged = old;
  damaged[400 * KiB] ^= 0x20;
  const Case cases[] = {
      {"as its version left it", old, 1, chunks::BuildFailure::kNone},
      {"one byte changed", damaged, 0, chunks::BuildFailure::kLocalChanged},
      {"cut short", old.substr(0, 200 * KiB), 0, chunks::BuildFailure::kOther},
  };
  for (const Case& c : cases) {
    WriteFile(dir_.path() / "seed", c.seed);
    fs::remove(dir_.path() / "out");
    chunks::BuildInputs in{&target.index, &plan, pin.seeds, dir_.File("out")};
    chunks::BuildFailure failure = chunks::BuildFailure::kNone;
    EXPECT_EQ(chunks::BuildFile(in, &why, &failure), c.result) << c.label << ": " << why;
    EXPECT_EQ(failure, c.failure) << c.label << ": " << why;
    if (c.result) {
      EXPECT_TRUE(ReadFile(dir_.path() / "out") == fresh + old) << c.label;
    }
  }
  // After the damaged copy, what the output holds before it is kept: a plan
  // made again, reading the local file now, fetches nothing it had.
  WriteFile(dir_.path() / "seed", damaged);
  fs::remove(dir_.path() / "out");
  chunks::BuildInputs in{&target.index, &plan, pin.seeds, dir_.File("out")};
  ASSERT_EQ(chunks::BuildFile(in, &why), 0);
  chunks::PlanInputs again;
  again.partial_path = dir_.File("out");
  again.seeds = pin.seeds;
  chunks::BuildPlan replan;
  ASSERT_EQ(chunks::PlanBuild(target.index, again, &replan, &why), 1) << why;
  EXPECT_GT(replan.in_place_bytes, 0u);
  EXPECT_LE(replan.missing_bytes, 2 * target.index.params.max_size) << "only the damaged chunk is missing";
  for (const chunks::ChunkSource& source : replan.sources) EXPECT_FALSE(source.check);
}

}  // namespace
