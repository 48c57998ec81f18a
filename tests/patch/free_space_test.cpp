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
  std::string Patch() {
    CHTTPDownloader engine;
    engine.SetPublicKey(crypto::ToHex(crypto::PublicKeyOf(TestSeed())));
    const std::string base = nginx_.Url("/" + site_);
    VersionFileLists lists;
    return RunPatchSequence(engine, host_, {base + "/notice", base + "/lists", base + "/files"}, 1, {1, 2}, &lists);
  }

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

}  // namespace
