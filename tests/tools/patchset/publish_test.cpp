// Publishing with the tool: the histories that went wrong before, the
// refusals, the dry run and what a published version hands to its hook.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "client_path.h"
#include "launcher_model.h"
#include "patch_set_builder.h"

namespace fs = std::filesystem;

namespace {

using Files = model::Files;

class PublishTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("patchset-publish-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path Client(int v) const { return root_ / ("v" + std::to_string(v)); }
  std::string Tree() const { return (root_ / "tree").string(); }

  // Publishes `versions` (1..n) in order, each against the one before.
  void PublishAll(const std::vector<Files>& versions) {
    for (size_t i = 0; i < versions.size(); ++i) {
      Write(Client(static_cast<int>(i + 1)), versions[i]);
      std::string error;
      ASSERT_EQ(Publish(static_cast<int>(i + 1), &error), 1) << error;
    }
  }
  int Publish(int v, std::string* error, PatchSetOptions o = {}) {
    o.version = v;
    o.tree = Tree();
    o.files = Client(v).string();
    if (v > 1) o.previous = Client(v - 1).string();
    return BuildPatchSet(o, error);
  }
  static void Write(const fs::path& dir, const Files& files) {
    fs::create_directories(dir);
    for (const auto& [rel, data] : files) {
      fs::path p = dir / fs::u8path(rel);
      fs::create_directories(p.parent_path());
      std::ofstream(p, std::ios::binary) << data;
    }
  }
  std::string Read(const std::string& rel) const {
    std::ostringstream s;
    s << std::ifstream(root_ / "tree" / rel, std::ios::binary).rdbuf();
    return s.str();
  }
  // The client of version `from` patched to the tree's newest version.
  std::map<std::string, std::string> PatchFrom(int from, const Files& start, model::Run* run) {
    model::WindowsFolder client;
    for (const auto& [rel, data] : start) client.Put(rel, data);
    client.Put("Online/vsn.dat", VersionFileContent(from));
    client.Put("mine.sav", "the player's");
    *run = model::PatchClient(Tree(), from, 1252, &client);
    auto files = client.ByFold();
    files.erase("online/vsn.dat");
    files.erase("mine.sav");
    return files;
  }

  fs::path root_;
};

TEST_F(PublishTest, ReaddedFileLeavesTheDeleteList) {
  // {a, b} -> {a} -> {a, b} -> {a, b, c}: a player at 3 keeps b.
  PublishAll({{{"a", "a"}, {"b", "b"}}, {{"a", "a"}}, {{"a", "a"}, {"b", "b"}}, {{"a", "a"}, {"b", "b"}, {"c", "c"}}});
  EXPECT_EQ(Read("notice/delete.txt"), "");
  std::vector<Files> states = {{}, {{"a", "a"}, {"b", "b"}}, {{"a", "a"}}, {{"a", "a"}, {"b", "b"}}};
  for (int from = 0; from <= 3; ++from) {
    model::Run run;
    auto end = PatchFrom(from, states[from], &run);
    ASSERT_TRUE(run.ok) << from << ": " << run.failure;
    EXPECT_EQ(end, (std::map<std::string, std::string>{{"a", "a"}, {"b", "b"}, {"c", "c"}})) << "from " << from;
  }
}

TEST_F(PublishTest, RemovedFileStaysRemovedAfterAnEarlierChange) {
  // {a, b1} -> {a, b2} -> {a}: a player at 1 must not get b back from version 2's row.
  PublishAll({{{"a", "a"}, {"b", "b1"}}, {{"a", "a"}, {"b", "b2"}}, {{"a", "a"}}});
  EXPECT_EQ(Read("notice/delete.txt"), "b\r\n");
  EXPECT_NE(Read("lists/3").find("\tb\t\\\t"), std::string::npos) << Read("lists/3");
  std::vector<Files> states = {{}, {{"a", "a"}, {"b", "b1"}}, {{"a", "a"}, {"b", "b2"}}};
  for (int from = 0; from <= 2; ++from) {
    model::Run run;
    auto end = PatchFrom(from, states[from], &run);
    ASSERT_TRUE(run.ok) << from << ": " << run.failure;
    EXPECT_EQ(end, (std::map<std::string, std::string>{{"a", "a"}})) << "from " << from;
    for (const std::string& d : run.downloaded) EXPECT_EQ(d.find("b."), std::string::npos) << d;
  }
}

TEST_F(PublishTest, PublishedFilesAreNeverWrittenAgain) {
  PublishAll({{{"a", "a1"}}, {{"a", "a2"}}});
  std::string list1 = Read("lists/1"), archive1 = Read("files/a.v1.zip");
  ASSERT_FALSE(archive1.empty());
  EXPECT_FALSE(Read("files/a.v2.zip").empty());
  std::string error;
  EXPECT_EQ(Publish(2, &error), 0);
  EXPECT_NE(error.find("already publishes version 2"), std::string::npos) << error;
  EXPECT_EQ(Publish(1, &error), 0);
  EXPECT_EQ(Read("lists/1"), list1);
  EXPECT_EQ(Read("files/a.v1.zip"), archive1);
}

TEST_F(PublishTest, RefusesWhatTheLauncherCannotDo) {
  struct Case {
    const char* label;
    Files before, after;
    const char* message;
  } cases[] = {
      {"a name with \";\"", {{"a", "a"}}, {{"a", "a"}, {"patch;1.dat", "x"}}, "\"patch;1.dat\""},
      {"a folder turned into a file", {{"data/x.dat", "x"}}, {{"data", "now a file"}}, "was a folder"},
#ifndef _WIN32  // a Windows folder cannot even hold the two
      {"two names of one file", {{"a", "a"}}, {{"a.dat", "1"}, {"A.DAT", "2"}}, "differ only in letter case"},
#endif
      {"a version file of another version", {{"a", "a"}}, {{"Online/vsn.dat", "\xFE\xFF\xFF\xFF"}}, "does not hold version 2"},
      {"a second version file", {{"a", "a"}}, {{"Data/vsn.dat", "x"}}, "version file"},
      {"the launcher's trust state", {{"a", "a"}}, {{"a", "a"}, {"Online/trust.dat", "x"}}, "\"Online/trust.dat\""},
      {"its root chain, in other letters", {{"a", "a"}}, {{"a", "a"}, {"ONLINE/Trust.Root", "x"}},
       "\"ONLINE/Trust.Root\""},
#ifndef _WIN32  // a Windows folder cannot hold a device's name
      {"a device name", {{"a", "a"}}, {{"a", "a"}, {"Data/aux.dat", "x"}}, "\"Data/aux.dat\": the path names a Windows device"},
#endif
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    PublishAll({c.before});
    Write(Client(2), c.after);
    std::string error;
    EXPECT_EQ(Publish(2, &error), 0) << c.label;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.label << ": " << error;
    EXPECT_FALSE(fs::exists(root_ / "tree" / "lists" / "2")) << c.label;
  }
}

TEST_F(PublishTest, FileTurnedIntoAFolderIsDeletedFirst) {
  PublishAll({{{"data", "a file"}}, {{"data/x.dat", "x"}}});
  model::Run run;
  auto end = PatchFrom(1, {{"data", "a file"}}, &run);
  ASSERT_TRUE(run.ok) << run.failure;
  EXPECT_EQ(end, (std::map<std::string, std::string>{{"data/x.dat", "x"}}));
}

TEST_F(PublishTest, DryRunWritesNothingAndTellsWhatPlayersDownload) {
  PublishAll({{{"a", "a"}, {"b", "b"}, {"gone", "g"}}, {{"a", "a"}, {"c", "c"}}});
  Write(Client(3), {{"a", "a2"}, {"b", "b"}, {"c", "c"}, {"d", "d"}});
  PatchSetOptions o;
  o.dry_run = true;
  o.version = 3;
  o.tree = Tree();
  o.files = Client(3).string();
  o.previous = Client(2).string();
  PatchSetOutcome outcome;
  std::string error;
  std::string delete_list = Read("notice/delete.txt");
  ASSERT_EQ(PublishPatchSet(o, &outcome, &error), 1) << error;
  EXPECT_FALSE(fs::exists(root_ / "tree" / "lists" / "3"));
  EXPECT_FALSE(fs::exists(root_ / "tree" / "files" / "a.v3.zip"));
  EXPECT_EQ(Read("notice/delete.txt"), delete_list);
  const std::string r = outcome.report + outcome.changes;
  for (const char* line : {"  change\ta\n", "  re-add\tb\n", "  add\td\n", "  change\tOnline/vsn.dat\n"})
    EXPECT_NE(r.find(line), std::string::npos) << line << " missing in\n" << r;
  for (int from : {0, 1, 2})
    EXPECT_NE(r.find("a player at version " + std::to_string(from) + " downloads "), std::string::npos) << r;
  // From 2: a, b, d and the version file; c was already there.
  EXPECT_NE(r.find("a player at version 2 downloads 4 archives"), std::string::npos) << r;
  // Publishing then names "gone" for deletion still, and b no more.
  ASSERT_EQ(Publish(3, &error), 1) << error;
  EXPECT_EQ(Read("notice/delete.txt"), "gone\r\n");
}

TEST_F(PublishTest, HookSeesTheVersionBeforeItsListAppears) {
  PublishAll({{{"a", "a"}, {"old", "o"}}});
  Write(Client(2), {{"a", "a2"}, {"Online/Caf\xC3\xA9.dat", "c"}});
  PatchSetOptions o;
  patchset::PublishedVersion seen;
  bool list_existed = true;
  o.hook = [&](const patchset::PublishedVersion& v, std::string*) {
    seen = v;
    list_existed = fs::exists(root_ / "tree" / "lists" / "2");
    return true;
  };
  std::string error;
  ASSERT_EQ(Publish(2, &error, o), 1) << error;
  EXPECT_FALSE(list_existed);
  EXPECT_EQ(seen.version, 2);
  EXPECT_EQ(seen.list, Read("lists/2"));
  EXPECT_EQ(seen.delete_list, Read("notice/delete.txt"));
  EXPECT_EQ(seen.readme, Read("notice/readme.txt"));
  ASSERT_EQ(seen.rows.size(), 4u);  // old (removal), Online/Café.dat, a, the version file
  for (const patchset::PublishedRow& r : seen.rows) {
    EXPECT_EQ(manifest::DigestOf(Read(r.archive_path)), r.archive) << r.archive_path;
    if (r.installed_utf8 == "old") {
      EXPECT_TRUE(r.listed_only);
      EXPECT_EQ(r.kind, 3);
    } else if (r.installed_utf8 == "Online/Caf\xC3\xA9.dat") {
      EXPECT_EQ(r.file, "Caf\xE9.dat");
      EXPECT_EQ(r.installed_path, "Online\\Caf\xE9.dat");
      EXPECT_EQ(r.content, manifest::DigestOf("c"));
    }
  }
  // A hook that refuses leaves the version unpublished.
  Write(Client(3), {{"a", "a3"}});
  o.hook = [](const patchset::PublishedVersion&, std::string* e) {
    *e = "no key";
    return false;
  };
  EXPECT_EQ(Publish(3, &error, o), 0);
  EXPECT_EQ(error, "no key");
  EXPECT_FALSE(fs::exists(root_ / "tree" / "lists" / "3"));
}

// An unsigned publication that fails after its list (notice/readme.txt
// cannot be written) leaves a note: no other version is published over it,
// and the same version published again completes it from the tree as it
// was before (its delete list and notes not taken twice).
TEST_F(PublishTest, StoppedPublicationIsCompletedByTheNextRun) {
  PublishAll({{{"a", "a"}, {"b", "b"}}});
  Write(Client(2), {{"a", "a2"}});
  Write(Client(3), {{"a", "a3"}});
  fs::remove(root_ / "tree" / "notice" / "readme.txt");
  fs::create_directories(root_ / "tree" / "notice" / "readme.txt" / "blocked");
  const fs::path notes = root_ / "notes2.txt";
  std::ofstream(notes, std::ios::binary) << "two\n";
  PatchSetOptions o;
  o.notes = notes.string();
  std::string error;
  ASSERT_EQ(Publish(2, &error, o), 0);
  EXPECT_TRUE(fs::exists(root_ / "tree" / "lists" / "2"));
  EXPECT_TRUE(fs::exists(root_ / "tree" / ".publishing" / "version"));

  EXPECT_EQ(Publish(3, &error), 0);
  EXPECT_NE(error.find("publish version 2 again to complete it"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(root_ / "tree" / "lists" / "3"));

  fs::remove_all(root_ / "tree" / "notice" / "readme.txt");
  PatchSetOutcome outcome;
  o.version = 2;
  o.tree = Tree();
  o.files = Client(2).string();
  o.previous = Client(1).string();
  ASSERT_EQ(PublishPatchSet(o, &outcome, &error), 1) << error;
  EXPECT_NE(outcome.report.find("completing version 2"), std::string::npos) << outcome.report;
  EXPECT_FALSE(fs::exists(root_ / "tree" / ".publishing"));
  EXPECT_EQ(Read("notice/delete.txt"), "b\r\n");
  EXPECT_EQ(Read("notice/readme.txt"), "two\n");
  ASSERT_EQ(Publish(3, &error), 1) << error;
  model::Run run;
  auto end = PatchFrom(1, {{"a", "a"}, {"b", "b"}}, &run);
  ASSERT_TRUE(run.ok) << run.failure;
  EXPECT_EQ(end, (std::map<std::string, std::string>{{"a", "a3"}}));
}

}  // namespace
