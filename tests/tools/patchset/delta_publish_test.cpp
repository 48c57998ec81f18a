// The deltas a signed publication writes: from the copies players of each
// of the last versions hold, only where they pay, named by their content,
// and each rebuilds the new file from its base exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <random>
#include <sstream>

#include "chunk_bytes.h"
#include "patch/delta/text_delta.h"
#include "patch/delta/zstd_delta.h"
#include "patch/manifest/manifest.h"
#include "patch_set_builder.h"

namespace fs = std::filesystem;

namespace {

using chunks_test::NoiseBytes;
using Files = std::map<std::string, std::string>;

crypto::SecretSeed TestSeed() {
  crypto::SecretSeed s{};
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(0x50 + i);
  return s;
}

std::string ReadFile(const fs::path& path) {
  std::ostringstream s;
  s << std::ifstream(path, std::ios::binary).rdbuf();
  return s.str();
}

// A program rebuilt: a few bytes changed every 3000, as a compiler's
// output changes all through.
std::string Rebuilt(const std::string& before, int version) {
  std::string out = before;
  for (std::size_t at = static_cast<std::size_t>(version) % 7; at + 4 < out.size(); at += 3000)
    out.replace(at, 4, std::to_string(1000 + version));
  return out;
}

class DeltaPublishTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("patchset-deltas-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_);
    std::ofstream(root_ / "key") << crypto::ToHex(TestSeed()) << "\n";
    program_ = NoiseBytes(300000, 1);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path Client(int v) const { return root_ / ("v" + std::to_string(v)); }
  std::string Tree(const std::string& name) const { return (root_ / name).string(); }

  Files Version(int v) const {
    return {{"game.exe", Rebuilt(program_, v)},
            {"small.dat", Rebuilt(NoiseBytes(20000, 2), v)},  // below the threshold
            {"noise.pak", NoiseBytes(200000, 10 + v)}};       // new bytes each version: no delta pays
  }
  void WriteClient(int v) const {
    for (const auto& [rel, data] : Version(v)) {
      fs::create_directories(Client(v));
      std::ofstream(Client(v) / rel, std::ios::binary) << data;
    }
  }
  PatchSetOptions Options(int v, const std::string& tree) const {
    PatchSetOptions o;
    o.version = v;
    o.tree = Tree(tree);
    o.files = Client(v).string();
    o.sign_key = (root_ / "key").string();
    o.delta_threshold = 64 * 1024;  // small.dat stays below it
    return o;
  }
  void MustBuild(const PatchSetOptions& o) {
    std::string error;
    ASSERT_EQ(BuildPatchSet(o, &error), 1) << error;
  }
  manifest::Manifest Manifest(const std::string& tree, int v) const {
    manifest::Manifest m;
    std::string why;
    EXPECT_EQ(manifest::ReadVerified(ReadFile(root_ / tree / "lists" / (std::to_string(v) + ".manifest")),
                                     crypto::PublicKeyOf(TestSeed()), v, &m, &why),
              1)
        << why;
    return m;
  }
  std::map<std::string, std::string> Deltas(const std::string& tree) const {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(root_ / tree / "files" / ".deltas", ec), end; !ec && it != end; ++it)
      out[it->path().filename().string()] = ReadFile(it->path());
    return out;
  }

  fs::path root_;
  std::string program_;
};

TEST_F(DeltaPublishTest, DeltasFromEachRecentVersionWhereTheyPay) {
  for (int v = 1; v <= 4; ++v) {
    WriteClient(v);
    MustBuild(Options(v, "tree"));
  }
  // Version 4's program from the copies of 3, 2 and 1; nothing for the
  // small file or the one rewritten whole; nothing but .zst files.
  const manifest::Manifest m4 = Manifest("tree", 4);
  ASSERT_EQ(m4.deltas.size(), 3u);
  const std::string now = Rebuilt(program_, 4);
  std::set<crypto::Sha256Digest> bases;
  for (const manifest::DeltaBinding& d : m4.deltas) {
    EXPECT_EQ(d.file_path, "game.exe");
    bases.insert(d.base.sha256);
    const fs::path file = root_ / "tree" / "files" / fs::path(d.delta_path);
    EXPECT_EQ(manifest::DigestOf(ReadFile(file)), d.delta);
    EXPECT_LT(d.delta.size, now.size() / 10);
  }
  for (int v = 1; v <= 3; ++v) EXPECT_EQ(bases.count(crypto::Sha256Of(Rebuilt(program_, v))), 1u) << v;
  for (const auto& [name, bytes] : Deltas("tree")) EXPECT_TRUE(name.ends_with(".zst")) << name;
  // One from 1 for version 2, two for 3, three for 4.
  EXPECT_EQ(Deltas("tree").size(), 6u);

  // Each builds version 4's program from its base, as a launcher does.
  const manifest::DeltaBinding& from1 = *std::find_if(m4.deltas.begin(), m4.deltas.end(), [&](const auto& d) {
    return d.base.sha256 == crypto::Sha256Of(Rebuilt(program_, 1));
  });
  std::ofstream(root_ / "base", std::ios::binary) << Rebuilt(program_, 1);
  std::string why;
  ASSERT_EQ(delta::ApplyDelta({(root_ / "base").string(),
                               (root_ / "tree" / "files" / fs::path(from1.delta_path)).string(),
                               (root_ / "built").string(), now.size(), crypto::Sha256Of(now)},
                              &why),
            delta::ApplyResult::kBuilt)
      << why;
}

TEST_F(DeltaPublishTest, SameInputSameDeltasAndFewerVersionsWhenAsked) {
  for (int v = 1; v <= 3; ++v) {
    WriteClient(v);
    MustBuild(Options(v, "one"));
    MustBuild(Options(v, "two"));
    PatchSetOptions fewer = Options(v, "fewer");
    fewer.delta_versions = 1;
    MustBuild(fewer);
    PatchSetOptions none = Options(v, "none");
    none.delta_versions = 0;
    MustBuild(none);
  }
  EXPECT_EQ(Deltas("one"), Deltas("two"));
  EXPECT_EQ(Manifest("one", 3).deltas, Manifest("two", 3).deltas);
  ASSERT_EQ(Manifest("fewer", 3).deltas.size(), 1u);
  EXPECT_EQ(Manifest("fewer", 3).deltas[0].base.sha256, crypto::Sha256Of(Rebuilt(program_, 2)));
  EXPECT_TRUE(Manifest("none", 3).deltas.empty());
  EXPECT_TRUE(Deltas("none").empty());
  // Published again after a failed attempt, nothing under .deltas changes.
  WriteClient(4);
  PatchSetOptions failing = Options(4, "one");
  failing.hook = [](const patchset::PublishedVersion&, std::string* e) {
    *e = "stopped";
    return false;
  };
  std::string error;
  ASSERT_EQ(BuildPatchSet(failing, &error), 0);
  const auto after_failure = Deltas("one");
  MustBuild(Options(4, "one"));
  EXPECT_EQ(Deltas("one"), after_failure);
}

// A file moved to another folder (the delete list takes the old name away)
// gets deltas from the copies under its old name, also when its bytes stay.
TEST_F(DeltaPublishTest, AMovedFileHasDeltasFromItsOldName) {
  WriteClient(1);
  MustBuild(Options(1, "tree"));
  Files v2 = Version(2);
  v2["bin/game.exe"] = v2["game.exe"];
  v2.erase("game.exe");
  v2["data/noise.pak"] = Version(1)["noise.pak"];  // moved as it was
  v2.erase("noise.pak");
  for (const auto& [rel, data] : v2) {
    fs::create_directories((Client(2) / rel).parent_path());
    std::ofstream(Client(2) / rel, std::ios::binary) << data;
  }
  MustBuild(Options(2, "tree"));
  std::map<std::string, manifest::DeltaBinding> by_path;
  for (const manifest::DeltaBinding& d : Manifest("tree", 2).deltas) by_path[d.file_path] = d;
  ASSERT_EQ(by_path.size(), 2u);
  EXPECT_EQ(by_path["bin\\game.exe"].base.sha256, crypto::Sha256Of(Rebuilt(program_, 1)));
  EXPECT_EQ(by_path["data\\noise.pak"].base.sha256, crypto::Sha256Of(Version(1)["noise.pak"]));
  EXPECT_LT(by_path["data\\noise.pak"].delta.size, 100u);
}

// The metadata a launcher fetches each patch: every new manifest from each
// of the last versions' manifests, every index bound anew from the same
// file's index in them, named by both digests; none where the file did
// not change, and a second publication of the same input adds nothing.
TEST_F(DeltaPublishTest, ManifestsAndIndexesHaveDeltasFromTheRecentOnes) {
  auto files = [this](int v) {
    Files f = Version(v);
    std::string pak = NoiseBytes(3u << 20, 7);
    pak.replace(static_cast<std::size_t>(v) * 300000, 5000, NoiseBytes(5000, 100 + v));
    f["data.pak"] = pak;                  // chunked, a few chunks new each version
    f["same.pak"] = NoiseBytes(2u << 20, 8);  // chunked, never changes
    return f;
  };
  auto publish = [&](int v, const std::string& tree) {
    for (const auto& [rel, data] : files(v)) {
      fs::create_directories(Client(v));
      std::ofstream(Client(v) / rel, std::ios::binary) << data;
    }
    PatchSetOptions o = Options(v, tree);
    o.delta_versions = 2;
    MustBuild(o);
  };
  for (int v = 1; v <= 4; ++v) publish(v, "tree");
  auto folder = [&](const fs::path& rel) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(root_ / "tree" / rel, ec), end; !ec && it != end; ++it)
      out[it->path().filename().string()] = ReadFile(it->path());
    return out;
  };
  auto text = [&](int v) { return ReadFile(root_ / "tree" / "lists" / (std::to_string(v) + ".manifest")); };
  const auto manifest_deltas = folder("lists/deltas");
  EXPECT_EQ(manifest_deltas.size(), 1u + 2u + 2u);  // 2 from 1; 3 from 2 and 1; 4 from 3 and 2
  for (int v = 2; v <= 4; ++v) {
    for (int from = std::max(1, v - 2); from < v; ++from) {
      const std::string name = delta::PairName(crypto::Sha256Of(text(from)), crypto::Sha256Of(text(v)));
      ASSERT_TRUE(manifest_deltas.count(name)) << from << " -> " << v;
      std::string built, why;
      ASSERT_TRUE(delta::ApplyTextDelta(text(from), manifest_deltas.at(name), text(v).size(), &built, &why)) << why;
      EXPECT_EQ(built, text(v));
      EXPECT_LT(manifest_deltas.at(name).size(), text(v).size() / 2);
    }
  }
  // data.pak's index changes each version, same.pak's never.
  const auto index_deltas = folder("files/.chunks/deltas");
  EXPECT_EQ(index_deltas.size(), 1u + 2u + 2u);
  const manifest::Manifest m3 = Manifest("tree", 3), m4 = Manifest("tree", 4);
  auto binding = [](const manifest::Manifest& m, const std::string& path) {
    return *std::find_if(m.chunks.begin(), m.chunks.end(), [&](const auto& b) { return b.file_path == path; });
  };
  EXPECT_EQ(binding(m3, "same.pak"), binding(m4, "same.pak"));
  const manifest::ChunkBinding from = binding(m3, "data.pak"), to = binding(m4, "data.pak");
  const std::string name = delta::PairName(from.index.sha256, to.index.sha256);
  ASSERT_TRUE(index_deltas.count(name));
  std::string built, why;
  const std::string base = ReadFile(root_ / "tree" / "files" / fs::path(from.index_path));
  ASSERT_TRUE(delta::ApplyTextDelta(base, index_deltas.at(name), static_cast<std::size_t>(to.index.size), &built, &why))
      << why;
  EXPECT_EQ(manifest::DigestOf(built), to.index);
  EXPECT_LT(index_deltas.at(name).size(), to.index.size / 4);
  // The same input published again: the same files, and none more.
  for (int v = 1; v <= 4; ++v) publish(v, "again");
  std::map<std::string, std::string> again;
  for (fs::directory_iterator it(root_ / "again" / "lists" / "deltas"), end; it != end; ++it)
    again[it->path().filename().string()] = ReadFile(it->path());
  EXPECT_EQ(again.size(), manifest_deltas.size());
}

}  // namespace
