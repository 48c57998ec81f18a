// The launcher's side against what the publisher really writes: two signed
// versions published by tolmark-patchset's library into a tree that nginx
// serves; the second version's file is built from the first one's, with
// the index its manifest binds, fetching only from the pack published with
// the second version.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "chunk_test_support.h"
#include "patch/chunks/build/build_plan.h"
#include "patch/chunks/build/chunk_builder.h"
#include "patch/chunks/build/range_fetcher.h"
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
  void Publish(int v, const std::string& world) {
    const fs::path client = dir_.path() / ("v" + std::to_string(v));
    WriteFile(client / "Data" / "world.pak", world);
    PatchSetOptions o;
    o.version = v;
    o.tree = (ServedRoot() / site_).string();
    o.files = client.string();
    if (v > 1) o.previous = (dir_.path() / ("v" + std::to_string(v - 1))).string();
    o.sign_key = (dir_.path() / "key").string();
    std::string error;
    ASSERT_EQ(BuildPatchSet(o, &error), 1) << error;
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

}  // namespace
