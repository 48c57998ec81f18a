// The disk check before the downloads counts what each file takes on the
// drive, whole clusters, not its bytes: a version of many 1 KiB files takes
// four times its size on a drive of 4 KiB clusters, and a check by bytes
// let such a patch start and fill the disk half-way.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "patch_sequence.h"
#include "patch_set_builder.h"
#include "platform/disk_clusters.h"
#include "platform/durable_file.h"
#include "platform/message_box_recorder.h"
#include "test_support.h"

namespace {

using namespace testing_patch;

constexpr int kSmallFiles = 200;

crypto::SecretSeed TestSeed() {
  crypto::SecretSeed s{};
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(0x51 + i);
  return s;
}

// A patch of the client from version 1 to 2 of the signed tree served as SITE.
std::string PatchOneToTwo(FakeHost& host, TestServer& nginx, const std::string& site) {
  CHTTPDownloader engine;
  engine.SetPublicKey(crypto::ToHex(crypto::PublicKeyOf(TestSeed())));
  const std::string base = nginx.Url("/" + site);
  VersionFileLists lists;
  return RunPatchSequence(engine, host, {base + "/notice", base + "/lists", base + "/files"}, 1, {1, 2}, &lists);
}

class FreeSpaceTest : public EngineFixture {
 protected:
  void SetUp() override {
    nginx_ = Nginx();
    if (!nginx_.available) GTEST_SKIP() << "nginx not running (CTest fixture)";
    site_ = "space" + std::to_string(std::random_device()());
    WriteFile(scratch_.path() / "secret.key", crypto::ToHex(TestSeed()) + "\n");
    WriteFile(scratch_.path() / "c1" / "Online" / "vsn.dat", VersionFileContent(1));
    WriteFile(NativeInstall() / "Online" / "vsn.dat", VersionFileContent(1));
    WriteFile(scratch_.path() / "c2" / "Online" / "vsn.dat", VersionFileContent(2));
    for (int i = 0; i < kSmallFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "data/f%03d.dat", i);
      WriteFile(scratch_.path() / "c2" / name, RandomBytes(1024, 100 + i));  // random: no archive is smaller
    }
    PatchSetOptions o;
    o.version = 2;
    o.tree = (ServedRoot() / site_).string();
    o.files = (scratch_.path() / "c2").string();
    o.previous = (scratch_.path() / "c1").string();
    o.sign_key = (scratch_.path() / "secret.key").string();
    std::string error;
    ASSERT_EQ(BuildPatchSet(o, &error), 1) << error;
  }
  void TearDown() override {
    platform::OverrideFreeDiskBytes(-1);
    platform::OverrideClusterBytes(0);
    std::error_code ec;
    if (!site_.empty()) fs::remove_all(ServedRoot() / site_, ec);
  }
  std::string Patch() { return PatchOneToTwo(host_, nginx_, site_); }

  TestServer nginx_;
  std::string site_;
};

// 201 archives of about 1.2 KiB and their files: 0.4 MB of bytes, 1.6 MB
// of 4 KiB clusters, 0.5 MB of 512-byte ones, with 1 MB free.
TEST_F(FreeSpaceTest, ManySmallFilesAreCountedInWholeClustersOfTheDrive) {
  struct Case {
    std::uint64_t cluster;
    std::string result;  // "" patched
    std::string text;
  } cases[] = {
      {4096, "CheckFreeSpace",
       "There is not enough free disk space for the patch.\n"
       "It needs 1.6 MB free on the drive of the game folder; 1.0 MB are free."},
      {512, "", ""},
  };
  for (const Case& c : cases) {
    platform::OverrideClusterBytes(c.cluster);
    platform::OverrideFreeDiskBytes(1 << 20);
    platform::MessageBoxRecorder boxes;
    EXPECT_EQ(Patch(), c.result) << c.cluster;
    std::vector<std::string> texts = Texts(boxes.Boxes());
    EXPECT_EQ(texts, c.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.text}) << c.cluster;
  }
  EXPECT_EQ(ReadFile(NativeInstall() / "data" / "f199.dat"), RandomBytes(1024, 299));
}

// A file built from a delta or from chunks keeps no archive: it costs the
// drive what it fetches and the file. A 4 MiB pack with three 64 KiB edits
// needs about 8.1 MB fetched whole and about half that either other way;
// 5 MiB free are enough for those ways and not for the archive.
class FreeSpaceWaysTest : public EngineFixture {
 protected:
  static constexpr std::size_t kPack = 4 << 20;
  void SetUp() override {
    nginx_ = Nginx();
    if (!nginx_.available) GTEST_SKIP() << "nginx not running (CTest fixture)";
    WriteFile(scratch_.path() / "secret.key", crypto::ToHex(TestSeed()) + "\n");
    pack1_ = RandomBytes(kPack, 40);
    pack2_ = pack1_;
    for (std::size_t at : {std::size_t{500000}, std::size_t{2000000}, std::size_t{3500000}})
      pack2_.replace(at, 65536, RandomBytes(65536, static_cast<int>(at)));
    for (int v : {1, 2}) {
      const fs::path c = scratch_.path() / ("c" + std::to_string(v));
      WriteFile(c / "Online" / "vsn.dat", VersionFileContent(v));
      WriteFile(c / "data" / "big.pak", v == 1 ? pack1_ : pack2_);
    }
  }
  void TearDown() override {
    platform::OverrideFreeDiskBytes(-1);
    platform::OverrideClusterBytes(0);
    std::error_code ec;
    if (!site_.empty()) fs::remove_all(ServedRoot() / site_, ec);
  }
  void Publish(std::uint64_t chunk_threshold, int delta_versions) {
    site_ = "ways" + std::to_string(std::random_device()());
    for (int v : {1, 2}) {
      PatchSetOptions o;
      o.version = v;
      o.tree = (ServedRoot() / site_).string();
      o.files = (scratch_.path() / ("c" + std::to_string(v))).string();
      if (v == 2) o.previous = (scratch_.path() / "c1").string();
      o.sign_key = (scratch_.path() / "secret.key").string();
      o.chunk_threshold = chunk_threshold;
      o.delta_versions = delta_versions;
      std::string error;
      ASSERT_EQ(BuildPatchSet(o, &error), 1) << error;
    }
    WriteFile(NativeInstall() / "Online" / "vsn.dat", VersionFileContent(1));
    WriteFile(NativeInstall() / "data" / "big.pak", pack1_);
  }
  std::string Patch() { return PatchOneToTwo(host_, nginx_, site_); }

  TestServer nginx_;
  std::string site_;
  std::string pack1_, pack2_;
};

TEST_F(FreeSpaceWaysTest, AFileBuiltFromADeltaOrChunksCountsWhatItFetchesNotItsArchive) {
  struct Case {
    const char* way;
    std::uint64_t chunk_threshold;
    int delta_versions;
    std::string result;  // "" patched
  } cases[] = {
      {"delta", 0, 3, ""},
      {"chunks", 1 << 20, 0, ""},
      {"whole archive", 0, 0, "CheckFreeSpace"},
  };
  for (const Case& c : cases) {
    Publish(c.chunk_threshold, c.delta_versions);
    platform::OverrideClusterBytes(4096);
    platform::OverrideFreeDiskBytes(5 << 20);
    platform::MessageBoxRecorder boxes;
    EXPECT_EQ(Patch(), c.result) << c.way;
    const std::vector<std::string> texts = Texts(boxes.Boxes());
    if (c.result.empty()) {
      EXPECT_TRUE(texts.empty()) << c.way << ": " << (texts.empty() ? "" : texts[0]);
      EXPECT_TRUE(ReadFile(NativeInstall() / "data" / "big.pak") == pack2_) << c.way << ": the pack differs";
    } else {
      ASSERT_EQ(texts.size(), 1u) << c.way;
      EXPECT_NE(texts[0].find("It needs 8.0 MB free"), std::string::npos) << c.way << ": " << texts[0];
    }
    TearDown();
  }
}

}  // namespace
