// The chunk store a signed publication fills: what a launcher will read
// from it (the manifest's bindings, each index, the packs it points at)
// rebuilds every large file exactly, and a new version stores only the
// chunks that no earlier pack holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "chunk_bytes.h"
#include "patch/chunk_format/chunk_codec.h"
#include "patch/chunk_format/chunk_index.h"
#include "patch/manifest/manifest.h"
#include "patch_set_builder.h"

namespace fs = std::filesystem;

namespace {

using chunks_test::NoiseBytes;
using Files = std::map<std::string, std::string>;
using Store = std::map<std::string, std::string>;  // file name under files/.chunks -> bytes

crypto::SecretSeed TestSeed() {
  crypto::SecretSeed s{};
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(0x40 + i);
  return s;
}

std::string ReadFile(const fs::path& path) {
  std::ostringstream s;
  s << std::ifstream(path, std::ios::binary).rdbuf();
  return s.str();
}

// Text-like content that zstd shrinks, so packs hold both codecs.
std::string TableBytes(std::size_t size, int seed) {
  std::string out;
  for (int i = 0; out.size() < size; ++i)
    out += "row\t" + std::to_string(i * seed) + "\titem_" + std::to_string(i % 97) + "\tLong Sword\t+12\n";
  out.resize(size);
  return out;
}

class ChunkStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("patchset-chunks-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_);
    std::ofstream(root_ / "key") << crypto::ToHex(TestSeed()) << "\n";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path Client(int v) const { return root_ / ("v" + std::to_string(v)); }
  std::string Tree(const std::string& name = "tree") const { return (root_ / name).string(); }

  void WriteClient(int v, const Files& files) const {
    for (const auto& [rel, data] : files) {
      fs::path p = Client(v) / fs::u8path(rel);
      fs::create_directories(p.parent_path());
      std::ofstream(p, std::ios::binary) << data;
    }
  }
  // Signed, against client v-1 when there is one.
  PatchSetOptions Options(int v, const std::string& tree = "tree") const {
    PatchSetOptions o;
    o.version = v;
    o.tree = Tree(tree);
    o.files = Client(v).string();
    if (fs::exists(Client(v - 1))) o.previous = Client(v - 1).string();
    o.sign_key = (root_ / "key").string();
    return o;
  }
  int Publish(int v, const Files& files, std::string* error, const std::string& tree = "tree") {
    WriteClient(v, files);
    return BuildPatchSet(Options(v, tree), error);
  }
  void MustPublish(int v, const Files& files, const std::string& tree = "tree") {
    std::string error;
    ASSERT_EQ(Publish(v, files, &error, tree), 1) << error;
  }
  void MustBuild(const PatchSetOptions& o) {
    std::string error;
    ASSERT_EQ(BuildPatchSet(o, &error), 1) << error;
  }

  Store ReadStore(const std::string& tree = "tree") const {
    Store store;
    std::error_code ec;
    for (fs::directory_iterator it(root_ / tree / "files" / ".chunks", ec), end; !ec && it != end; ++it)
      store[it->path().filename().string()] = ReadFile(it->path());
    return store;
  }
  static std::size_t Count(const Store& store, const std::string& suffix) {
    std::size_t n = 0;
    for (const auto& [name, bytes] : store) n += name.size() > suffix.size() && name.ends_with(suffix);
    return n;
  }

  manifest::Manifest Manifest(int v) const {
    manifest::Manifest m;
    std::string why;
    EXPECT_EQ(manifest::ReadVerified(ReadFile(root_ / "tree" / "lists" / (std::to_string(v) + ".manifest")),
                                     crypto::PublicKeyOf(TestSeed()), v, &m, &why),
              1)
        << why;
    return m;
  }
  const manifest::ChunkBinding* Binding(const manifest::Manifest& m, const std::string& path) const {
    for (const auto& b : m.chunks)
      if (b.file_path == path) return &b;
    return nullptr;
  }
  // The index a binding names, read and checked as a launcher would.
  chunks::ChunkIndex Index(const manifest::ChunkBinding& b) const {
    const std::string bytes = ReadFile(root_ / "tree" / "files" / fs::path(b.index_path));
    EXPECT_EQ(manifest::DigestOf(bytes), b.index);
    chunks::ChunkIndex index;
    std::string why;
    EXPECT_EQ(chunks::ParseIndex(bytes, &index, &why), 1) << why;
    return index;
  }
  // The file rebuilt from the packs alone.
  std::string Rebuild(const chunks::ChunkIndex& index) const {
    std::vector<std::string> packs;
    for (const chunks::PackRef& pack : index.packs) {
      packs.push_back(ReadFile(root_ / "tree" / "files" / fs::path(chunks::PackPath(pack.sha256))));
      EXPECT_EQ(manifest::DigestOf(packs.back()), (manifest::FileDigest{pack.size, pack.sha256}));
    }
    std::string file;
    for (const chunks::ChunkEntry& c : index.chunks) {
      std::string raw;
      EXPECT_TRUE(chunks::DecodeChunk(c, std::string_view(packs[c.pack]).substr(c.pack_offset, c.stored_length), &raw));
      file += raw;
    }
    EXPECT_EQ(crypto::Sha256Of(file), index.file_sha256);
    return file;
  }

  fs::path root_;
};

Files FirstClient() {
  return {{"Data/world.pak", NoiseBytes(3 << 20, 1)},
          {"Data/items.tbl", TableBytes(1536 << 10, 3)},
          {"game.exe", NoiseBytes(1 << 20, 2)},
          {"small.txt", "below the threshold"}};
}

TEST_F(ChunkStoreTest, ManifestBindsEveryLargeFileAndThePacksRebuildIt) {
  const Files v1 = FirstClient();
  MustPublish(1, v1);
  const manifest::Manifest m = Manifest(1);
  ASSERT_EQ(m.chunks.size(), 3u);  // game.exe is exactly 1 MiB: the threshold includes it
  for (const char* path : {"Data\\world.pak", "Data\\items.tbl", "game.exe"}) {
    const manifest::ChunkBinding* b = Binding(m, path);
    ASSERT_NE(b, nullptr) << path;
    std::string utf8 = path;
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    EXPECT_EQ(Rebuild(Index(*b)), v1.at(utf8)) << path;
  }
  // Tables are compressed, noise is not.
  const chunks::ChunkIndex table = Index(*Binding(m, "Data\\items.tbl"));
  EXPECT_EQ(table.chunks[0].codec, chunks::Codec::kZstd);
  EXPECT_EQ(Index(*Binding(m, "game.exe")).chunks[0].codec, chunks::Codec::kStored);
  // One pack per file, nothing else but the indexes.
  const Store store = ReadStore();
  EXPECT_EQ(Count(store, ".pack"), 3u);
  EXPECT_EQ(Count(store, ".index"), 3u);
  EXPECT_EQ(store.size(), 6u);
}

TEST_F(ChunkStoreTest, ThresholdChoosesTheFilesAndZeroTurnsChunksOff) {
  WriteClient(1, FirstClient());
  PatchSetOptions low = Options(1);
  low.chunk_threshold = 10;
  MustBuild(low);
  EXPECT_NE(Binding(Manifest(1), "small.txt"), nullptr);
  EXPECT_EQ(Binding(Manifest(1), "Online\\vsn.dat"), nullptr);  // 4 bytes

  Files v2 = FirstClient();
  v2["game.exe"] = NoiseBytes(1 << 20, 5);
  WriteClient(2, v2);
  PatchSetOptions off = Options(2);
  off.chunk_threshold = 0;
  const Store before = ReadStore();
  MustBuild(off);
  EXPECT_TRUE(Manifest(2).chunks.empty());
  EXPECT_EQ(ReadFile(root_ / "tree" / "lists" / "2.manifest").rfind("tolmark-manifest\t1\n", 0), 0u);
  EXPECT_EQ(ReadStore(), before);

  // An unsigned publication has no manifest to bind indexes: no store at all.
  PatchSetOptions plain = Options(1, "plain");
  plain.sign_key.clear();
  MustBuild(plain);
  EXPECT_TRUE(fs::exists(root_ / "plain" / "lists" / "1"));
  EXPECT_FALSE(fs::exists(root_ / "plain" / "files" / ".chunks"));
}

// Names are content: the same input gives the same store in any tree, and
// publishing it again after a failed attempt adds no file and changes none.
TEST_F(ChunkStoreTest, SameInputGivesTheSameStore) {
  MustPublish(1, FirstClient(), "tree");
  MustPublish(1, FirstClient(), "other");
  const Store first = ReadStore("other");
  EXPECT_EQ(ReadStore("tree"), first);

  Files v2 = FirstClient();
  v2["Data/world.pak"].replace(1 << 20, 6, "edited");
  WriteClient(2, v2);
  PatchSetOptions failing = Options(2);
  failing.hook = [](const patchset::PublishedVersion&, std::string* e) {
    *e = "stopped";
    return false;
  };
  std::string error;
  ASSERT_EQ(BuildPatchSet(failing, &error), 0);
  EXPECT_FALSE(fs::exists(root_ / "tree" / "lists" / "2"));
  const Store after_failure = ReadStore();
  // world.pak's new pack and index, and the delta to that index from version 1's
  EXPECT_EQ(after_failure.size(), first.size() + 3);
  MustBuild(Options(2));
  EXPECT_EQ(ReadStore(), after_failure);

  // A store file with other bytes under its name means a damaged tree: the
  // publication stops rather than replace it.
  failing.tree = Tree("other");
  ASSERT_EQ(BuildPatchSet(failing, &error), 0);
  for (const auto& [name, bytes] : ReadStore("other")) {
    if (!first.count(name)) std::ofstream(root_ / "other" / "files" / ".chunks" / name, std::ios::binary) << bytes << "x";
  }
  EXPECT_EQ(BuildPatchSet(Options(2, "other"), &error), 0);
  EXPECT_NE(error.find("never rewritten"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(root_ / "other" / "lists" / "2"));
}

TEST_F(ChunkStoreTest, UnchangedFileKeepsItsIndexAndAddsNoPack) {
  MustPublish(1, FirstClient());
  const manifest::Manifest m1 = Manifest(1);
  const Store s1 = ReadStore();
  Files v2 = FirstClient();
  v2["game.exe"] = NoiseBytes(1 << 20, 9);
  WriteClient(2, v2);
  PatchSetOutcome outcome;
  std::string error;
  ASSERT_EQ(PublishPatchSet(Options(2), &outcome, &error), 1) << error;
  // The unchanged files were not even read again.
  EXPECT_NE(outcome.report.find("chunk store: 1 files cut, 2 unchanged kept their index, 1 new packs"),
            std::string::npos)
      << outcome.report;
  const manifest::Manifest m2 = Manifest(2);
  const Store s2 = ReadStore();
  ASSERT_EQ(m2.chunks.size(), 3u);
  EXPECT_EQ(*Binding(m2, "Data\\world.pak"), *Binding(m1, "Data\\world.pak"));
  EXPECT_EQ(*Binding(m2, "Data\\items.tbl"), *Binding(m1, "Data\\items.tbl"));
  EXPECT_NE(*Binding(m2, "game.exe"), *Binding(m1, "game.exe"));
  EXPECT_EQ(Count(s2, ".pack"), Count(s1, ".pack") + 1);  // game.exe's new chunks only
  EXPECT_EQ(Count(s2, ".index"), Count(s1, ".index") + 1);

  // Without --previous the signed manifests tell what players hold: the
  // unchanged files keep their indexes as with --previous, and only the
  // version file gets a row.
  WriteClient(3, v2);
  PatchSetOptions no_previous = Options(3);
  no_previous.previous.clear();
  ASSERT_EQ(PublishPatchSet(no_previous, &outcome, &error), 1) << error;
  EXPECT_NE(outcome.report.find("chunk store: 0 files cut, 3 unchanged kept their index, 0 new packs"),
            std::string::npos)
      << outcome.report;
  EXPECT_EQ(outcome.published.rows.size(), 1u) << outcome.report;
  EXPECT_EQ(ReadStore(), s2);
  EXPECT_EQ(Manifest(3).chunks, m2.chunks);
}

TEST_F(ChunkStoreTest, FewEditsMakeASmallPackOfNewChunksOnly) {
  Files v1 = FirstClient();
  // A region repeated inside the file: its chunks are stored once.
  const std::string twice = NoiseBytes(400 << 10, 4);
  v1["Data/world.pak"] += twice + twice;
  MustPublish(1, v1);
  const chunks::ChunkIndex old_index = Index(*Binding(Manifest(1), "Data\\world.pak"));
  ASSERT_EQ(old_index.packs.size(), 1u);
  EXPECT_LT(old_index.packs[0].size, v1["Data/world.pak"].size() - (300 << 10));

  Files v2 = v1;
  std::string& world = v2["Data/world.pak"];
  world.insert(500000, "inserted bytes");
  world.replace(1500000, 100, std::string(100, 'x'));
  world.erase(2500000, 333);
  MustPublish(2, v2);
  const chunks::ChunkIndex index = Index(*Binding(Manifest(2), "Data\\world.pak"));
  EXPECT_EQ(Rebuild(index), world);

  std::set<crypto::Sha256Digest> old_chunks;
  for (const auto& c : old_index.chunks) old_chunks.insert(c.sha256);
  ASSERT_EQ(index.packs.size(), 2u);
  EXPECT_EQ(index.packs[0], old_index.packs[0]);  // the first chunk is old: the old pack comes first
  std::uint64_t new_bytes = 0;
  std::set<crypto::Sha256Digest> stored;
  for (const auto& c : index.chunks) {
    // Old chunks point at the old pack, new ones at the new pack, each once.
    EXPECT_EQ(c.pack, old_chunks.count(c.sha256) ? 0u : 1u);
    if (c.pack == 1 && stored.insert(c.sha256).second) new_bytes += c.stored_length;
  }
  EXPECT_EQ(new_bytes, index.packs[1].size);
  EXPECT_GE(stored.size(), 3u);
  EXPECT_LE(stored.size(), 9u);  // about two chunks per edit
  EXPECT_LT(index.packs[1].size, 400u << 10);
}

TEST_F(ChunkStoreTest, TopFolderNamedLikeTheStoreIsRefused) {
  std::string error;
  EXPECT_EQ(Publish(1, {{".Chunks/x.dat", "x"}, {"a", "a"}}, &error), 0);
  EXPECT_NE(error.find("chunk store"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(root_ / "tree" / "lists"));
  // Deeper down the name is the client's own.
  MustPublish(2, {{"Data/.chunks/x.dat", "x"}}, "other");
}

}  // namespace
