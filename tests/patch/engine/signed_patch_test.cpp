// Signed patch sets through the engine against nginx: a tree published with
// a key patches under that key, and what the key does not vouch for is
// refused with one message before it can reach the client.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "patch/manifest/manifest.h"
#include "patch_sequence.h"
#include "patch_set_builder.h"
#include "platform/durable_file.h"
#include "platform/message_box_recorder.h"
#include "test_support.h"

namespace {

using namespace testing_patch;

std::uint32_t Crc(const std::string& data) {
  return static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(data.data()),
                                          static_cast<uInt>(data.size())));
}

// `data` with four bytes appended so that its CRC-32 becomes `target`: the
// CRC of the appended word is affine in its bits, so the word is found by
// solving a 32 x 32 system over GF(2). This is why the lists' digest column
// proves nothing against someone who wants to swap an archive.
std::string ForgeCrc(const std::string& data, std::uint32_t target) {
  auto with = [&](std::uint32_t word) {
    std::string s = data;
    for (int i = 0; i < 4; ++i) s += static_cast<char>(word >> (8 * i));
    return Crc(s);
  };
  const std::uint32_t base = with(0);
  std::uint32_t column[32], chosen[32];
  for (int i = 0; i < 32; ++i) {
    column[i] = with(1u << i) ^ base;
    chosen[i] = 1u << i;
  }
  std::uint32_t want = target ^ base, word = 0;
  for (int bit = 0, row = 0; bit < 32; ++bit) {  // elimination on the columns
    int pivot = -1;
    for (int i = row; i < 32 && pivot < 0; ++i)
      if (column[i] >> bit & 1) pivot = i;
    if (pivot < 0) continue;
    std::swap(column[row], column[pivot]);
    std::swap(chosen[row], chosen[pivot]);
    for (int i = 0; i < 32; ++i) {
      if (i != row && (column[i] >> bit & 1)) {
        column[i] ^= column[row];
        chosen[i] ^= chosen[row];
      }
    }
    if (want >> bit & 1) {
      want ^= column[row];
      word ^= chosen[row];
    }
    ++row;
  }
  std::string out = data;
  for (int i = 0; i < 4; ++i) out += static_cast<char>(word >> (8 * i));
  return out;
}

crypto::SecretSeed TestSeed() {
  crypto::SecretSeed s{};
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(0xA0 + i);
  return s;
}

class SignedPatchTest : public EngineFixture {
 protected:
  void SetUp() override {
    nginx_ = Nginx();
    if (!nginx_.available) GTEST_SKIP() << "nginx not running (CTest fixture)";
    std::random_device rd;
    site_ = "signed" + std::to_string(rd());
    WriteFile(scratch_.path() / "secret.key", crypto::ToHex(TestSeed()) + "\n");
    engine_.SetPublicKey(crypto::ToHex(crypto::PublicKeyOf(TestSeed())));
    v1_ = {{"Online/vsn.dat", VersionFileContent(1)}, {"data/a.dat", "a1"}, {"data/b.dat", RandomBytes(70000, 3)}};
    v2_ = v1_;
    v2_["Online/vsn.dat"] = VersionFileContent(2);
    v2_["data/a.dat"] = "a2";
    v2_["data/b.dat"] = RandomBytes(90000, 4);
    for (const auto& [rel, data] : v1_) WriteFile(scratch_.path() / "c1" / rel, data);
    for (const auto& [rel, data] : v2_) WriteFile(scratch_.path() / "c2" / rel, data);
    for (const auto& [rel, data] : v1_) WriteFile(NativeInstall() / rel, data);
    PatchSetOptions o;
    o.version = 2;
    o.tree = Tree().string();
    o.files = (scratch_.path() / "c2").string();
    o.previous = (scratch_.path() / "c1").string();
    o.sign_key = (scratch_.path() / "secret.key").string();
    std::string error;
    ASSERT_EQ(BuildPatchSet(o, &error), 1) << error;
  }
  void TearDown() override {
    std::error_code ec;
    if (!site_.empty()) fs::remove_all(Tree(), ec);
  }
  fs::path Tree() const { return ServedRoot() / site_; }
  std::string Patch() {
    std::string base = nginx_.Url("/" + site_);
    VersionFileLists lists;
    return RunPatchSequence(engine_, host_, {base + "/notice", base + "/lists", base + "/files"}, 1, {1, 2}, &lists);
  }
  void ExpectClientAt(const std::map<std::string, std::string>& files) {
    for (const auto& [rel, data] : files) EXPECT_EQ(ReadFile(NativeInstall() / rel), data) << rel;
  }
  // Refused with exactly one message, the client as it was.
  void ExpectRefused(const std::string& result, const platform::MessageBoxRecorder& boxes) {
    EXPECT_NE(result, "");
    ASSERT_EQ(boxes.Boxes().size(), 1u) << result;
    EXPECT_NE(boxes.Boxes()[0].text.find("could not be verified"), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_TRUE(engine_.VerificationFailed());
    ExpectClientAt(v1_);
  }

  TestServer nginx_;
  std::string site_;
  std::map<std::string, std::string> v1_, v2_;
};

TEST_F(SignedPatchTest, PatchesUnderItsKey) {
  platform::MessageBoxRecorder boxes;
  EXPECT_EQ(Patch(), "");
  EXPECT_TRUE(boxes.Boxes().empty()) << Texts(boxes.Boxes()).front();
  ExpectClientAt(v2_);
}

TEST_F(SignedPatchTest, ArchiveForgedToTheListsDigestIsRefusedBeforeExtraction) {
  fs::path archive = Tree() / "files" / "data" / "a.dat.v2.zip";
  MakeArchive(scratch_.path() / "evil.zip", "a.dat", "evil");
  // Of the signed size, so that the transfer is not cut at the manifest's
  // size and the archive reaches the checks of its digests.
  const std::string honest = ReadFile(archive);
  std::string evil = ReadFile(scratch_.path() / "evil.zip");
  evil.resize(honest.size() - 4, '\0');
  WriteFile(archive, ForgeCrc(evil, Crc(honest)));
  platform::MessageBoxRecorder boxes;
  std::string result = Patch();
  ExpectRefused(result, boxes);
  EXPECT_EQ(result.rfind("DownloadPatchFile", 0), 0u) << result;
  EXPECT_FALSE(fs::exists(NativeTemp() / "data" / "a.dat.v2.zip"));
  EXPECT_FALSE(fs::exists(NativeTemp() / "data" / "a.dat"));
}

TEST_F(SignedPatchTest, FileThatDiffersFromItsManifestStopsTheWholeInstall) {
  // A manifest (rightly signed) whose installed digest for one file does not
  // match what the archive holds: nothing may be installed, not even the
  // files that did verify, and the version file stays.
  fs::path path = Tree() / "lists" / "2.manifest";
  manifest::Manifest m;
  std::string why;
  ASSERT_EQ(manifest::ReadVerified(ReadFile(path), crypto::PublicKeyOf(TestSeed()), 2, &m, &why), 1) << why;
  for (manifest::Row& r : m.rows)
    if (r.file_path == "data\\b.dat") r.file.sha256[0] ^= 1;
  WriteFile(path, manifest::FormatSigned(m, TestSeed()));
  platform::MessageBoxRecorder boxes;
  std::string result = Patch();
  ExpectRefused(result, boxes);
  EXPECT_EQ(result, "InstallExtractedFiles");
}

// A signed manifest whose chunks line names a seed outside the client is
// refused as the first step reads it, before the delete list, any list or
// any archive is fetched and before any seed file is opened.
TEST_F(SignedPatchTest, ChunksLineNamingASeedOutsideTheClientIsRefusedAsItIsRead) {
  fs::path path = Tree() / "lists" / "2.manifest";
  manifest::Manifest m;
  std::string why;
  ASSERT_EQ(manifest::ReadVerified(ReadFile(path), crypto::PublicKeyOf(TestSeed()), 2, &m, &why), 1) << why;
  manifest::ChunkBinding outside;
  outside.file_path = "..\\outside\\seed.dat";
  outside.index = manifest::DigestOf("an index");
  outside.index_path = ".chunks/" + crypto::ToHex(outside.index.sha256) + ".index";
  m.chunks.push_back(outside);
  WriteFile(path, manifest::FormatSigned(m, TestSeed()));
  WriteFile(scratch_.path() / "outside" / "seed.dat", v2_["data/b.dat"]);
  platform::MessageBoxRecorder boxes;
  std::string result = Patch();
  ExpectRefused(result, boxes);
  EXPECT_EQ(result, "FetchNewestManifest");
  const std::string log = ReadFile(nginx_.state / "access.log");
  EXPECT_EQ(log.find("/" + site_ + "/files/"), std::string::npos) << "fetched from files/";
  EXPECT_EQ(log.find("/" + site_ + "/notice/"), std::string::npos) << "fetched the delete list or the notes";
  bool logged = false;
  for (const std::string& d : host_.diagnostics)
    logged = logged || d.find("\"..\\outside\\seed.dat\" leaves the client folder") != std::string::npos;
  EXPECT_TRUE(logged) << "the log does not say why";
}

TEST_F(SignedPatchTest, NotesOtherThanSignedAreNotShown) {
  WriteFile(Tree() / "notice" / "readme.txt", "Download the new client from http://evil.example/\n");
  platform::MessageBoxRecorder boxes;
  std::string result = Patch();
  ExpectRefused(result, boxes);
  EXPECT_EQ(result, "VerifyNotes");
}

TEST_F(SignedPatchTest, NotEnoughDiskSpaceStopsBeforeAnyDownloadAndNamesTheNeed) {
  // The manifests give every size: nothing is measured over the network,
  // and the need (archives plus the files they hold) is known exactly.
  platform::OverrideFreeDiskBytes(1000);
  platform::MessageBoxRecorder boxes;
  std::string result = Patch();
  platform::OverrideFreeDiskBytes(-1);
  EXPECT_EQ(result, "CheckFreeSpace");
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text.rfind("There is not enough free disk space for the patch.\nIt needs 0.2 MB free", 0),
            0u)
      << boxes.Boxes()[0].text;
  EXPECT_NE(boxes.Boxes()[0].text.find("0.0 MB are free"), std::string::npos);
  std::string log = ReadFile(nginx_.state / "access.log");
  EXPECT_EQ(log.find("HEAD /" + site_ + "/"), std::string::npos) << "measured over the network";
  EXPECT_EQ(log.find("GET /" + site_ + "/files/"), std::string::npos) << "downloaded";
  ExpectClientAt(v1_);
}

TEST_F(SignedPatchTest, MalformedDeploymentKeyRefusesEverything) {
  engine_.SetPublicKey("not a key");
  platform::MessageBoxRecorder boxes;
  ExpectRefused(Patch(), boxes);
}

}  // namespace
