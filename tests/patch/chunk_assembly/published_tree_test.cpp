// The launcher's side against what the publisher really writes: two signed
// versions published by tolmark-patchset's library into a tree that nginx
// serves; the second version's file is built from the first one's, with
// the index its manifest binds, fetching only from the pack published with
// the second version.
#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include <fstream>
#include <random>

#include "chunk_test_support.h"
#include "patch/chunk_assembly/build_plan.h"
#include "patch/chunk_assembly/chunk_builder.h"
#include "patch/chunk_assembly/range_fetcher.h"
#include "patch/delivery/room.h"
#include "patch/engine/chunked_files/chunked_files.h"
#include "patch/manifest/manifest.h"
#include "patch_set_builder.h"

namespace {

using namespace chunk_tests;

constexpr std::size_t KiB = 1024;

crypto::SecretSeed TestSeed() {
  crypto::SecretSeed s{};
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(0x21 + i);
  return s;
}

class PublishedTree : public ::testing::Test {
 protected:
  void SetUp() override {
    nginx_ = Nginx();
    if (!nginx_.available) GTEST_SKIP() << "test servers not running (CTest fixtures)";
    site_ = "tree" + std::to_string(std::random_device()());
    std::ofstream(dir_.path() / "key") << crypto::ToHex(TestSeed()) << "\n";
  }
  void TearDown() override {
    std::error_code ec;
    if (!site_.empty()) fs::remove_all(ServedRoot() / site_, ec);
  }
  void Publish(int v, const std::string& world, std::uint64_t chunk_threshold = patchset::kDefaultChunkThreshold) {
    const fs::path client = dir_.path() / ("v" + std::to_string(v));
    if (!world.empty()) WriteFile(client / "Data" / "world.pak", world);
    PatchSetOptions o;
    o.chunk_threshold = chunk_threshold;
    o.version = v;
    o.tree = (ServedRoot() / site_).string();
    o.files = client.string();
    if (v > 1) o.previous = (dir_.path() / ("v" + std::to_string(v - 1))).string();
    o.sign_key = (dir_.path() / "key").string();
    std::string error;
    ASSERT_EQ(BuildPatchSet(o, &error), 1) << error;
  }
  manifest::Manifest ReadManifest(int v) {
    manifest::Manifest m;
    std::string why;
    const fs::path tree = ServedRoot() / site_;
    EXPECT_EQ(manifest::ReadVerified(ReadFile(tree / "lists" / (std::to_string(v) + ".manifest")),
                                     crypto::PublicKeyOf(TestSeed()), v, &m, &why), 1) << why;
    return m;
  }
  // The index the version's manifest binds to the file, checked as the launcher checks it.
  chunks::ChunkIndex BoundIndex(int v, const std::string& path) {
    manifest::Manifest m;
    std::string why;
    const fs::path tree = ServedRoot() / site_;
    EXPECT_EQ(manifest::ReadVerified(ReadFile(tree / "lists" / (std::to_string(v) + ".manifest")),
                                     crypto::PublicKeyOf(TestSeed()), v, &m, &why), 1) << why;
    chunks::ChunkIndex index;
    for (const auto& b : m.chunks) {
      if (b.file_path != path) continue;
      const std::string bytes = ReadFile(tree / "files" / fs::path(b.index_path));
      EXPECT_EQ(manifest::DigestOf(bytes), b.index);
      EXPECT_EQ(chunks::ParseIndex(bytes, &index, &why), 1) << why;
    }
    return index;
  }

  TestServer nginx_;
  std::string site_;
  ScratchDir dir_;
};

TEST_F(PublishedTree, SecondVersionBuildsFromTheFirstAndItsOwnPack) {
  const std::string v1 = RandomBytes(2048 * KiB, 80);
  std::string v2 = v1;
  v2.replace(300 * KiB, 2000, RandomBytes(2000, 81));
  v2.insert(1500 * KiB, TextBytes(5000, 82));
  Publish(1, v1);
  Publish(2, v2);
  const chunks::ChunkIndex index = BoundIndex(2, "Data\\world.pak");
  ASSERT_EQ(index.file_size, v2.size());
  ASSERT_EQ(index.packs.size(), 2u) << "the first version's pack and the second's";

  chunks::PlanInputs pin;
  pin.seeds = {(dir_.path() / "v1" / "Data" / "world.pak").string()};
  pin.partial_path = dir_.File("world.pak.part");
  chunks::BuildPlan plan;
  std::string why;
  ASSERT_EQ(chunks::PlanBuild(index, pin, &plan, &why), 1) << why;
  EXPECT_TRUE(plan.worth_it);
  // The new pack holds only the new chunks, the two edits' side by side:
  // one request fetches them all.
  EXPECT_EQ(plan.ranges.size(), 1u);
  EXPECT_EQ(plan.fetch_bytes, index.packs[1].size);

  const std::string base = nginx_.Url("/" + site_ + "/files/");
  CountingTransport transport;
  chunks::BuildInputs in{&index, &plan, pin.seeds, pin.partial_path, {base}, {&transport}};
  ASSERT_EQ(chunks::BuildFile(in, &why), 1) << why;
  EXPECT_TRUE(ReadFile(pin.partial_path) == v2);
  ASSERT_EQ(transport.requests().size(), plan.ranges.size());
  for (const auto& r : transport.requests()) {
    EXPECT_EQ(r.url, chunks::PackUrl(base, index.packs[1].sha256));
  }
}

// A patch that changes many bound files plans them together: each local
// file is cut and digested once for all of them, not once per file planned
// (with hundreds of bound files that was hours of reading). The plan asks
// its stop check once per block it reads, so the count of checks bounds the
// reading. The indexes are fetched through the room, each once.
TEST_F(PublishedTree, ManyFilesPlannedTogetherReadEachLocalFileOnce) {
  constexpr int kFiles = 12;
  const fs::path v1 = dir_.path() / "v1", v2 = dir_.path() / "v2";
  std::vector<std::unique_ptr<PatchFileEntry>> entries;
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "part" + std::to_string(i) + ".pak";
    const std::string old = RandomBytes(200 * KiB, 100 + i);
    std::string changed = old;
    changed.replace(50 * KiB, 3000, RandomBytes(3000, 200 + i));
    WriteFile(v1 / "Data" / name, old);
    WriteFile(v2 / "Data" / name, changed);
    auto e = std::make_unique<PatchFileEntry>();
    std::snprintf(e->fileName, sizeof e->fileName, "%s", name.c_str());
    std::snprintf(e->folder, sizeof e->folder, "\\Data\\");
    entries.push_back(std::move(e));
  }
  Publish(1, "", 64 * KiB);
  Publish(2, "", 64 * KiB);
  const manifest::Manifest newest = ReadManifest(2);
  ASSERT_EQ(newest.chunks.size(), static_cast<std::size_t>(kFiles));

  std::vector<PatchFileEntry*> downloads;
  for (auto& e : entries) downloads.push_back(e.get());
  delivery::Room room;
  room.SetSlots(3);
  std::atomic<int> checks{0};
  ChunkedFiles::Context ctx;
  ctx.install_folder = v1.string() + "/";
  ctx.temporary_folder = (dir_.path() / "temp").string() + "/";
  ctx.file_bases = {nginx_.Url("/" + site_ + "/files")};
  ctx.room = &room;
  ctx.stop = [&] { return ++checks, false; };
  ChunkedFiles files;
  ASSERT_EQ(files.Plan(newest, downloads, ctx), 1);
  for (PatchFileEntry* e : downloads) {
    const ChunkedFiles::Job* job = files.Find(e);
    ASSERT_NE(job, nullptr) << e->fileName;
    EXPECT_EQ(job->plan.ranges.size(), 1u) << e->fileName;
  }
  // One check per index fetched (a few per block of it) and one per file
  // read; per file planned times every local file would be a dozen times more.
  EXPECT_LE(checks, 6 * kFiles) << "local files read again for each file planned";
  std::ifstream log(nginx_.state / "access.log");
  std::size_t requests = 0;
  for (std::string line; std::getline(log, line);)
    requests += line.find("/" + site_ + "/") != std::string::npos && line.find(".index") != std::string::npos;
  EXPECT_EQ(requests, static_cast<std::size_t>(kFiles)) << "an index fetched twice";
}

}  // namespace
