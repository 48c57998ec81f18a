// A sample installation brought from version 1 to 3 across two needed
// versions, from a patch tree made by the builder and served by nginx.
#include <gtest/gtest.h>

#include <random>

#include "patch_sequence.h"
#include "patch_set_builder.h"
#include "platform/file_system.h"
#include "platform/message_box_recorder.h"
#include "test_support.h"

namespace {

using namespace testing_patch;

using Client = std::map<std::string, std::string>;  // relative path -> content

// Adds or replaces the listed files; others already under `root` stay.
void WriteClient(const fs::path& root, const Client& files) {
  for (const auto& [rel, data] : files) WriteFile(root / rel, data);
}

// Keys use forward slashes on every system, so they compare with the literals in the tests. The
// patch's temporary folder is left out by its prefix, and folders themselves are not recorded, so
// an empty one goes unnoticed.
Client ReadClient(const fs::path& root) {
  Client out;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).generic_string();
    if (e.is_regular_file() && rel.rfind("Temporary ZeruVoroz", 0) != 0) out[rel] = ReadFile(e.path());
  }
  return out;
}

class EndToEndTest : public EngineFixture {
 protected:
  void SetUp() override {
    nginx_ = Nginx();
    if (!nginx_.available) GTEST_SKIP() << "nginx not running (CTest fixture)";
    std::random_device rd;
    site_ = "e2e" + std::to_string(rd());
  }
  void TearDown() override {
    std::error_code ec;
    // TearDown also runs after SetUp has skipped. With `site_` still empty the path would be the
    // served root itself, and the whole tree would be removed.
    if (!site_.empty()) fs::remove_all(ServedRoot() / site_, ec);
  }
  void PatchSampleInstall(int slots);
  // Adds one version to the site's tree. A failed ASSERT returns only from this helper, and the
  // calling test runs on.
  void Build(int version, const fs::path& files, const fs::path& previous) {
    PatchSetOptions o;
    o.version = version;
    o.tree = (ServedRoot() / site_).string();
    o.files = files.string();
    o.previous = previous.string();
    WriteFile(scratch_.path() / "notes", "V" + std::to_string(version) + " notes\n");
    o.notes = (scratch_.path() / "notes").string();
    std::string error;
    ASSERT_EQ(BuildPatchSet(o, &error), 1) << error;
  }
  TestServer nginx_;
  std::string site_;
};

// The sample install goes from version 1 to 3 with `slots` transfers at once.
void EndToEndTest::PatchSampleInstall(int slots) {
  // The files cover the ways a file can fare: the exe and vsn.dat change in both versions, a.snd
  // only in 2, map.dat only in 3, old.dll is dropped and same.dat stays.
  Client v1 = {{"Tolmark.exe", "exe 1"}, {"Online/vsn.dat", VersionFileContent(1)},
               {"Online/Data/map.dat", RandomBytes(300000, 1)}, {"old.dll", "obsolete"},
               {"same.dat", "unchanged"}, {"Sound/a.snd", "a1"}};
  Client v2 = v1, v3;
  v2["Tolmark.exe"] = "exe 2";
  v2["Online/vsn.dat"] = VersionFileContent(2);
  v2["Sound/a.snd"] = "a2";
  v2.erase("old.dll");
  // Copied once version 2 is complete, so that version 3 also lacks old.dll and has the new a.snd.
  v3 = v2;
  v3["Tolmark.exe"] = "exe 3";  // supersedes the row of version 2
  v3["Online/vsn.dat"] = VersionFileContent(3);
  v3["Online/Data/map.dat"] = RandomBytes(500000, 2);
  v3["New Folder/new.dat"] = "brand new";
  WriteClient(scratch_.path() / "c1", v1);
  WriteClient(scratch_.path() / "c2", v2);
  WriteClient(scratch_.path() / "c3", v3);
  Build(2, scratch_.path() / "c2", scratch_.path() / "c1");
  Build(3, scratch_.path() / "c3", scratch_.path() / "c2");
  // Rows listed only (kinds 3 and 4) are neither fetched nor installed.
  std::string list3 = ReadFile(ServedRoot() / site_ / "lists" / "3");
  // No archive exists for these two rows. Fetching them would fail, and installing them would show
  // up as extra files below.
  WriteFile(ServedRoot() / site_ / "lists" / "3",
            list3 + "90\tlisted.dat.zip\tlisted.dat\t\\\t1\t0\t0\t3\n91\tghost.dat.zip\tghost.dat\t\\\t1\t0\t0\t4\n");
  WriteClient(NativeInstall(), v1);
  // Must be gone at the end, when the temporary folder is checked to be empty.
  WriteFile(NativeTemp() / "stale.zip.tmp", "left from an earlier run");

  platform::MessageBoxRecorder boxes;
  std::string base = nginx_.Url("/" + site_);
  PatchAddresses at{base + "/notice", base + "/lists", base + "/files"};
  VersionFileLists lists;
  // The result is the name of the step that failed, and empty when all went through.
  ASSERT_EQ(RunPatchSequence(engine_, host_, at, 1, {1, 2, 3}, &lists, slots), "");
  EXPECT_TRUE(boxes.Boxes().empty()) << Texts(boxes.Boxes()).front();

  Client installed = ReadClient(NativeInstall());
  std::vector<std::string> differing;
  // Two passes: this one finds files missing or with other content, the next finds files that
  // should not be there, such as old.dll if it were not deleted.
  for (const auto& [rel, data] : v3)
    if (installed.count(rel) == 0 || installed[rel] != data) differing.push_back(rel);
  for (const auto& [rel, data] : installed)
    if (v3.count(rel) == 0) differing.push_back(rel);
  // The streamed message is evaluated only on failure, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(differing.empty()) << differing.front();
  EXPECT_TRUE(fs::is_directory(NativeTemp()));
  EXPECT_TRUE(fs::is_empty(NativeTemp())) << fs::directory_iterator(NativeTemp())->path();
  // The rows of version 2 that version 3 lists again were not downloaded.
  for (const PatchFileEntry* e : engine_.download_list()) {
    if (e->version == 2) {
      EXPECT_EQ(std::string(e->fileName), "a.snd");
    }
  }
  // One from version 2 (a.snd) and four from version 3: the exe, vsn.dat, map.dat and new.dat.
  EXPECT_EQ(engine_.download_list().size(), 5u);
  EXPECT_EQ(engine_.version_file_entry()->version, 3);
}

TEST_F(EndToEndTest, SampleInstallGoesFromVersion1To3) { PatchSampleInstall(1); }
// The outcome must not depend on the number of slots, so the same checks run with four.
TEST_F(EndToEndTest, SampleInstallGoesFromVersion1To3WithFourTransfersAtOnce) { PatchSampleInstall(4); }

}  // namespace

// A row naming a device or the launcher's trust state stops the patch as
// its list is read: nothing under files/ is asked for (a device name hangs
// a Windows client the moment it is opened), and the client is as it was.
TEST_F(EndToEndTest, RowsTheRuleRefusesStopThePatchBeforeAnyArchiveIsAskedFor) {
  Client v1 = {{"Online/vsn.dat", VersionFileContent(1)}, {"a.dat", "a1"}};
  Client v2 = {{"Online/vsn.dat", VersionFileContent(2)}, {"a.dat", "a2"}};
  WriteClient(scratch_.path() / "c1", v1);
  WriteClient(scratch_.path() / "c2", v2);
  Build(2, scratch_.path() / "c2", scratch_.path() / "c1");
  const fs::path list = ServedRoot() / site_ / "lists" / "2";
  // Read once before the loop: each round appends its row to the list as built, so a refusal is
  // due to that row alone.
  const std::string published = ReadFile(list);
  WriteClient(NativeInstall(), v1);
  WriteFile(NativeInstall() / "Online" / "trust.dat", "the launcher's own");
  // The first row has the device name in its archive name only, the second in both names, and the
  // third aims at the launcher's file in Online.
  for (const char* row : {"9\taux.zip\ta.dat\t\\\t1\t0\t0\t0\n", "9\tcom1.dat.zip\tcom1.dat\t\\Data\\\t1\t0\t0\t0\n",
                          "9\ttrust.dat.zip\ttrust.dat\t\\Online\\\t1\t0\t0\t0\n"}) {
    WriteFile(list, published + row);
    // A new engine for each row, so nothing from the refused run before carries over.
    CHTTPDownloader engine;
    platform::HttpOptions options;
    options.receive_timeout_ms = 2000;
    engine.SetHttpOptions(options);
    platform::MessageBoxRecorder boxes;
    std::string base = nginx_.Url("/" + site_);
    VersionFileLists lists;
    EXPECT_EQ(RunPatchSequence(engine, host_, {base + "/notice", base + "/lists", base + "/files"}, 1, {1, 2}, &lists, 4),
              "ParseVersionInfoText")
        << row;
    EXPECT_EQ(Texts(boxes.Boxes()), std::vector<std::string>{"FileList Error"}) << row;
  }
  // The log is shared with other tests; the random site name picks out this one's requests.
  // Finding the list request first shows that the missing files/ requests mean something.
  const std::string log = ReadFile(nginx_.state / "access.log");
  EXPECT_NE(log.find("/" + site_ + "/lists/2"), std::string::npos) << "the list was never asked for";
  EXPECT_EQ(log.find("/" + site_ + "/files/"), std::string::npos) << "an archive was asked for";
  // The list also held the valid row for a.dat, so the old content shows that one bad row refuses
  // the list as a whole.
  EXPECT_EQ(ReadFile(NativeInstall() / "a.dat"), "a1");
  EXPECT_EQ(ReadFile(NativeInstall() / "Online" / "trust.dat"), "the launcher's own");
}
