// What a patch keeps for the next one: exactly the installed version's
// manifest and the indexes it binds that are at hand, and a kept file
// counts only while it is the one a trusted file binds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "patch/engine/chunked_files/known_metadata.h"
#include "patch/manifest/file_digest.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own root under the system's temporary folder, with a random name so that runs
// side by side do not share files. SetUp leaves client/Online/trust.known out, so a test that
// writes there creates it first.
class KnownMetadataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("known-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_ / "client" / "Online");
    fs::create_directories(root_ / "temp" / "chunks");
  }
  void TearDown() override {
    // The error_code form of remove_all does not throw, so a file that cannot be removed does not
    // fail the test.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Paths as the engine writes them, with backslashes.
  std::string Client() const { return root_.string() + "/client\\"; }
  std::string Chunks() const { return root_.string() + "/temp\\chunks\\"; }
  // The folder that known::Folder(Client()) must lead to, spelt natively: the tests write and list
  // through this path and hand the engine's spelling to the code.
  fs::path KnownPath() const { return root_ / "client" / "Online" / "trust.known"; }
  // The stream is a temporary, closed at the end of the statement, so the bytes can be read back
  // at once. A missing parent folder would go unnoticed here.
  static void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  std::set<std::string> Kept() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(KnownPath())) names.insert(e.path().filename().string());
    return names;
  }
  static manifest::ChunkBinding Binding(const std::string& path, const std::string& text) {
    manifest::ChunkBinding b;
    b.file_path = path;
    b.index = manifest::DigestOf(text);
    b.index_path = ".chunks/" + crypto::ToHex(b.index.sha256) + ".index";
    return b;
  }
  fs::path root_;
};

TEST_F(KnownMetadataTest, KeepsTheInstalledVersionsFilesAndNothingElse) {
  // One text for each state an index can be in: only in the temporary chunks, already in the kept
  // folder, bound but in neither, and kept but no longer bound.
  const std::string fetched = "index fetched by this patch", kept = "index kept from the last patch",
                    absent = "index no patch fetched", stale = "index of an older version";
  manifest::Manifest m;
  m.version = 103;
  m.chunks = {Binding("a.pak", fetched), Binding("b.pak", kept), Binding("c.pak", absent)};
  const std::string folder = known::Folder(Client());
  fs::create_directories(KnownPath());
  Write(KnownPath() / known::IndexName(m.chunks[1].index.sha256), kept);
  // "d.pak" serves only to derive the name; the manifest does not bind it, so this file has to go.
  Write(KnownPath() / known::IndexName(Binding("d.pak", stale).index.sha256), stale);
  Write(KnownPath() / "102.manifest", "version 102's");
  Write(root_ / "temp" / "chunks" / known::IndexName(m.chunks[0].index.sha256), fetched);

  known::Installed installed;
  installed.version = 103;
  installed.manifest_text = "signed text of 103";
  // Only the address is handed over, so `m` must outlive the call.
  installed.manifest = &m;
  installed.temporary_chunks = Chunks();
  known::KeepInstalled(folder, installed);

  // c.pak's index is bound but at hand nowhere: it is left out and does not keep the other two
  // from being kept.
  EXPECT_EQ(Kept(), (std::set<std::string>{"103.manifest", known::IndexName(m.chunks[0].index.sha256),
                                           known::IndexName(m.chunks[1].index.sha256)}));
  std::string text;
  EXPECT_TRUE(known::Read(folder, "103.manifest", manifest::DigestOf("signed text of 103"), &text));
  EXPECT_TRUE(known::Read(folder, known::IndexName(m.chunks[0].index.sha256), m.chunks[0].index, &text));
  EXPECT_EQ(text, fetched);
}

TEST_F(KnownMetadataTest, AKeptFileCountsOnlyAsItsBindingSaysToTheByte) {
  const std::string folder = known::Folder(Client());
  fs::create_directories(KnownPath());
  const manifest::FileDigest want = manifest::DigestOf("the bound bytes");
  struct Case {
    const char* what;
    const char* on_disk;
    bool counts;
  };
  // "changed" has the same 15 bytes in length as the bound text, so only the hash can tell it
  // apart; the next two differ in length as well.
  const Case cases[] = {
      {"as bound", "the bound bytes", true},
      {"changed", "the bound bytez", false},
      {"cut short", "the bound", false},
      {"grown", "the bound bytes and more", false},
  };
  for (const Case& c : cases) {
    Write(KnownPath() / "x.index", c.on_disk);
    std::string text;
    EXPECT_EQ(known::Read(folder, "x.index", want, &text), c.counts) << c.what;
  }
  std::string text;
  EXPECT_FALSE(known::Read(folder, "missing.index", want, &text));
}

}  // namespace
