// Version lists and the choice of needed rows.
#include <gtest/gtest.h>

#include "platform/message_box_recorder.h"
#include "test_support.h"

namespace {

using namespace testing_patch;

const char kHeader[] = "#Index\tArchive\tFile\tFolder\tDigest\tR1\tR2\tKind\n";

class VersionListTest : public EngineFixture {
 protected:
  int Parse(const std::string& text, std::vector<std::unique_ptr<PatchFileEntry>>* entries) {
    WriteFile(scratch_.path() / "list", text);
    return engine_.ParseVersionInfoText(entries, (scratch_.path() / "list").string().c_str());
  }
  platform::MessageBoxRecorder boxes_;
};

TEST_F(VersionListTest, RowsBecomeWantedEntriesInFileOrder) {
  std::vector<std::unique_ptr<PatchFileEntry>> entries;
  ASSERT_EQ(Parse(std::string(kHeader) + "1\tx.zip\tx.dat\t\\\t12345\t0\t0\t0\n;note\n" +
                      "2\ty.zip\tx.dat\t\\Online\\\t-5\t6\t7\t3\n3\ty.zip\tx.dat\t\\Online\\\t-5\t6\t7\t3\n",
                  &entries),
            1);
  ASSERT_EQ(entries.size(), 3u);
  const PatchFileEntry& a = *entries[0];
  EXPECT_STREQ(a.archiveName, "x.zip");
  EXPECT_STREQ(a.fileName, "x.dat");
  EXPECT_STREQ(a.folder, "\\");
  EXPECT_EQ(a.archiveDigest, 12345);
  EXPECT_EQ(a.kind, 0);
  EXPECT_EQ(a.state, 2u);
  EXPECT_EQ(a.version, 0);
  EXPECT_EQ(entries[1]->archiveDigest, -5);
  EXPECT_EQ(entries[1]->column6, 6);
  EXPECT_EQ(entries[1]->column7, 7);
  EXPECT_EQ(entries[1]->kind, 3);
  EXPECT_STREQ(entries[2]->folder, "\\Online\\");
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(VersionListTest, LongTextsAreCutTo511) {
  std::vector<std::unique_ptr<PatchFileEntry>> entries;
  std::string name(600, 'n');
  ASSERT_EQ(Parse(std::string(kHeader) + "1\t" + name + "\tx\t\\\t1\t0\t0\t0\n", &entries), 1);
  EXPECT_EQ(std::string(entries[0]->archiveName), std::string(511, 'n'));
}

TEST_F(VersionListTest, BadFilesShowTheirMessage) {
  struct Case {
    const char* label;
    std::string text;
    std::string message;
    std::string caption;
  } cases[] = {
      {"seven fields", std::string(kHeader) + "1\tx.zip\tx.dat\t\\\t1\t0\t0\n",
       "ParseVersionInfoText() Initialize Error", "Tolmark(Brelinvar) Patch"},
      {"no header", "1\tx.zip\tx.dat\t\\\t1\t0\t0\t0\n", "ParseVersionInfoText() Initialize Error",
       "Tolmark(Brelinvar) Patch"},
      {"nine columns", "#a\tb\tc\td\te\tf\tg\th\ti\n1\tx.zip\tx.dat\t\\\t1\t0\t0\t0\t9\n",
       "VersonInfo Error : Column is mismatched! [ ServiceListInfo.dat | Last Line-2 | Last Column-8 ]\n",
       "OCP ERROR"},
      // Fewer columns must fail as well: the rows would otherwise all be
      // taken for archives to fetch, with the missing fields left zero.
      {"seven columns", "#a\tb\tc\td\te\tf\tg\n1\tx.zip\tx.dat\t\\\t1\t0\t0\n",
       "VersonInfo Error : Column is mismatched! [ ServiceListInfo.dat | Last Line-2 | Last Column-7 ]\n",
       "OCP ERROR"},
      {"one column", "#a\n;comment\nx.zip\n",
       "VersonInfo Error : Column is mismatched! [ ServiceListInfo.dat | Last Line-3 | Last Column-1 ]\n",
       "OCP ERROR"},
  };
  for (const Case& c : cases) {
    platform::MessageBoxRecorder boxes;
    std::vector<std::unique_ptr<PatchFileEntry>> entries;
    EXPECT_EQ(Parse(c.text, &entries), 0) << c.label;
    ASSERT_EQ(boxes.Boxes().size(), 1u) << c.label;
    EXPECT_EQ(boxes.Boxes()[0].text, c.message) << c.label;
    EXPECT_EQ(boxes.Boxes()[0].caption, c.caption) << c.label;
  }
  platform::MessageBoxRecorder boxes;
  std::vector<std::unique_ptr<PatchFileEntry>> entries;
  EXPECT_EQ(engine_.ParseVersionInfoText(&entries, (scratch_.path() / "missing").string().c_str()), 0);
  EXPECT_EQ(engine_.ParseVersionInfoText(nullptr, "x"), 0);
  EXPECT_EQ(Texts(boxes.Boxes()),
            (std::vector<std::string>{"ParseVersionInfoText() File Open Error", "ParseVersionInfoText() Error"}));
}

// A row naming a path the client path rule refuses stops the list as it is
// read, with the message rows have always failed with and the reason in the
// log: none of the list's rows is measured or fetched afterwards.
TEST_F(VersionListTest, RowsTheRuleRefusesStopTheListAsItIsRead) {
  struct Case {
    const char* row;
    const char* reason;
  } cases[] = {
      {"2\taux.zip\ta.dat\t\\\t1\t0\t0\t0\n", "names a Windows device"},
      {"2\tcom1.dat.zip\tcom1.dat\t\\Data\\\t1\t0\t0\t0\n", "names a Windows device"},
      {"2\ttrust.dat.zip\ttrust.dat\t\\Online\\\t1\t0\t0\t0\n", "names the launcher's trust state"},
      {"2\tcon.zip\tcon .cfg\t\\\t1\t0\t0\t3\n", "names a Windows device"},  // listed only
      {"2\tx.zip\tx.dat\t\\..\\\t1\t0\t0\t0\n", "leaves the client folder"},
  };
  for (const Case& c : cases) {
    platform::MessageBoxRecorder boxes;
    host_.diagnostics.clear();
    std::vector<std::unique_ptr<PatchFileEntry>> entries;
    EXPECT_EQ(Parse(std::string(kHeader) + "1\tok.zip\tok.dat\t\\\t1\t0\t0\t0\n" + c.row, &entries), 0) << c.row;
    EXPECT_EQ(Texts(boxes.Boxes()), std::vector<std::string>{"FileList Error"}) << c.row;
    ASSERT_EQ(host_.diagnostics.size(), 1u) << c.row;
    EXPECT_EQ(host_.diagnostics[0].rfind("version list line 3 ", 0), 0u) << host_.diagnostics[0];
    EXPECT_NE(host_.diagnostics[0].find(c.reason), std::string::npos) << host_.diagnostics[0];
  }
}

// Rows of several versions: (folder, file, kind) per row.
struct Row {
  const char* folder;
  const char* file;
  int kind;
};

class NecessaryFilesTest : public EngineFixture {
 protected:
  void AddVersion(int version, std::vector<Row> rows) {
    auto list = std::make_unique<VersionFileList>();
    list->version = version;
    for (const Row& r : rows) {
      auto e = std::make_unique<PatchFileEntry>();
      std::snprintf(e->archiveName, sizeof e->archiveName, "%s.zip", r.file);
      std::snprintf(e->fileName, sizeof e->fileName, "%s", r.file);
      std::snprintf(e->folder, sizeof e->folder, "%s", r.folder);
      e->kind = r.kind;
      e->state = kEntryWanted;
      list->entries.push_back(std::move(e));
    }
    lists_.push_back(std::move(list));
  }
  // Runs the three steps against a closed port (the measurements fail fast).
  int Run() {
    int ok = engine_.CompareNecessaryFileList(&lists_, "http://127.0.0.1:1/files");
    if (ok) ok = engine_.MakeResultList_NecessaryFile(&lists_) && engine_.FindNecessaryDownloadFile();
    return ok;
  }
  PatchFileEntry* At(size_t list, size_t row) { return lists_[list]->entries[row].get(); }
  VersionFileLists lists_;
  platform::MessageBoxRecorder boxes_;
};

TEST_F(NecessaryFilesTest, NewestVersionWinsAndListedOnlyRowsAreNotDownloaded) {
  AddVersion(101, {{"\\Online\\", "a.dat", 0}, {"\\Online\\", "b.dat", 0}, {"\\Online", "c.dat", 0},
                   {"\\", "d.dat", 0}, {"\\", "e.dat", 0}});
  AddVersion(102, {{"\\ONLINE\\", "A.dat", 0}, {"\\Online\\", "c.dat", 0}, {"\\", "d.dat", 3},
                   {"\\", "f.dat", 4}, {"\\", "g.dat", 0}, {"\\", "g.dat", 0}});
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(At(0, 0)->state, 1u);  // superseded, whatever the case of the letters
  EXPECT_EQ(At(0, 1)->state, 2u);
  EXPECT_EQ(At(0, 2)->state, 2u);  // "\Online" and "\Online\" differ
  EXPECT_EQ(At(0, 3)->state, 1u);  // a later kind-3 row still supersedes
  std::vector<std::string> result, download;
  for (auto* e : engine_.result_list()) result.push_back(std::to_string(e->version) + e->folder + e->fileName);
  for (auto* e : engine_.download_list()) download.push_back(std::to_string(e->version) + e->folder + e->fileName);
  EXPECT_EQ(result, (std::vector<std::string>{"101\\Online\\b.dat", "101\\Onlinec.dat", "101\\e.dat",
                                              "102\\ONLINE\\A.dat", "102\\Online\\c.dat", "102\\d.dat",
                                              "102\\f.dat", "102\\g.dat", "102\\g.dat"}));
  EXPECT_EQ(download, (std::vector<std::string>{"101\\Online\\b.dat", "101\\Onlinec.dat", "101\\e.dat",
                                                "102\\ONLINE\\A.dat", "102\\Online\\c.dat", "102\\g.dat",
                                                "102\\g.dat"}));
}

TEST_F(NecessaryFilesTest, NoVersionsLeaveBothListsEmpty) {
  ASSERT_EQ(Run(), 1);
  EXPECT_TRUE(engine_.result_list().empty());
  EXPECT_TRUE(engine_.download_list().empty());
  EXPECT_EQ(engine_.CompareNecessaryFileList(nullptr, "x"), 0);
  EXPECT_EQ(engine_.MakeResultList_NecessaryFile(nullptr), 0);
  EXPECT_EQ(Texts(boxes_.Boxes()), (std::vector<std::string>{"CompareNecessaryFileList() Error",
                                                               "MakeResultList_NecessaryFile() Error"}));
}

TEST_F(NecessaryFilesTest, RowsReachingOutsideTheFoldersStopTheComparison) {
  const Row hostile[] = {
      {"\\", "", 0},          {"\\..\\", "x.dat", 0},      {"\\Online\\..\\..\\", "x.dat", 0},
      {"\\C:\\", "x.dat", 0}, {"\\\\server\\share\\", "x.dat", 0}, {"Online\\", "x.dat", 0},
      {"\\", "..\\x.dat", 0}, {"\\", "/etc/x.dat", 0},      {"\\", "\\x.dat", 0},
      {"\\", "c:x.dat", 0},
  };
  for (const Row& bad : hostile) {
    lists_.clear();
    platform::MessageBoxRecorder boxes;
    AddVersion(101, {{"\\", "ok.dat", 0}, {"\\", "ok2.dat", 0}});
    AddVersion(102, {{"\\", "ok.dat", 0}, bad});
    EXPECT_EQ(engine_.CompareNecessaryFileList(&lists_, "http://127.0.0.1:1/files"), 0) << bad.folder << bad.file;
    EXPECT_EQ(Texts(boxes.Boxes()).back(), "FileList Error");
    EXPECT_EQ(At(0, 0)->state, 1u);  // the first list was compared before the stop
  }
  // An archive name of its own is checked the same way.
  platform::MessageBoxRecorder boxes;
  lists_.clear();
  AddVersion(101, {{"\\", "ok.dat", 0}});
  std::snprintf(At(0, 0)->archiveName, 512, "..\\..\\x.zip");
  EXPECT_EQ(engine_.CompareNecessaryFileList(&lists_, "http://127.0.0.1:1/files"), 0);
}

}  // namespace
