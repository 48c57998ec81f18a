// Extraction of the patch archives, installation, and the removal steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/file_in_use.h"
#include "platform/file_system.h"
#include "platform/message_box_recorder.h"
#include "test_support.h"
#include "zip_writer.h"

namespace {

using namespace testing_patch;

// Runs the steps that follow the downloads against real folders: hand-made archives in the
// temporary folder stand for what was fetched, and rows marked as downloaded describe them.
// Collect gives the rows to the engine, UncompressDownloadFile unpacks inside the temporary
// folder, InstallExtractedFiles carries the results into the client, and CopyVersion puts in the
// version file last. The delete list has its own calls, either applied at once or taken before the
// installation and applied after it. The tests share the row lists, the engine and a host that
// records progress and diagnostics, so rows have to be added before Collect.
class InstallTest : public EngineFixture {
 protected:
  // A downloaded row of version 2: its archive lies in the temporary folder.
  PatchFileEntry* AddRow(const std::string& folder, const std::string& file, int kind = 0) {
    // All rows go into one list of version 2, made with the first row. Tests that loop over cases
    // clear lists_, and the next AddRow makes the list anew.
    if (lists_.empty()) {
      lists_.push_back(std::make_unique<VersionFileList>());
      lists_[0]->version = 2;
    }
    auto e = std::make_unique<PatchFileEntry>();
    // The row says ".ZIP" while ArchivePath writes ".zip", so the engine has to find a.dat.zip
    // from a row naming a.dat.ZIP. Error texts show the row's spelling.
    std::snprintf(e->archiveName, 512, "%s.ZIP", file.c_str());
    std::snprintf(e->fileName, 512, "%s", file.c_str());
    std::snprintf(e->folder, 512, "%s", folder.c_str());
    e->kind = kind;
    // The two bits together make 10, the value a row that extraction leaves alone still has; an
    // extracted row reads 6.
    e->state = kEntryWanted | kEntryDownloaded;
    lists_[0]->entries.push_back(std::move(e));
    // The list owns the entry through a unique_ptr, so this pointer stays good when more rows are
    // added, until lists_ is cleared.
    return lists_[0]->entries.back().get();
  }
  fs::path ArchivePath(const std::string& folder_rel, const std::string& file) {
    return NativeTemp() / folder_rel / (file + ".zip");
  }
  // The engine works on these very entries and not on copies: the tests read the new states back
  // from lists_, which therefore has to stay in place until the steps are done.
  void Collect() { ASSERT_EQ(engine_.MakeResultList_NecessaryFile(&lists_), 1); }

  VersionFileLists lists_;
  platform::MessageBoxRecorder boxes_;
};

TEST_F(InstallTest, FilesGoInAndTheVersionFileComesLast) {
  MakeArchive(ArchivePath("Online", "data.dat"), "data.dat", "new data");
  MakeArchive(ArchivePath("Online", "vsn.dat"), "vsn.dat", "v2");
  MakeArchive(ArchivePath("", "top.dat"), "top.dat", "top");
  AddRow("\\Online\\", "data.dat");
  AddRow("\\Online\\", "vsn.dat");
  AddRow("\\", "top.dat");
  // Rows of kinds 3 and 4 are only listed: no archive is made for them, no step fails for want of
  // one, and neither file appears in the client.
  AddRow("\\", "listed.dat", 3);
  AddRow("\\", "ghost.dat", 4);
  WriteFile(NativeInstall() / "Online" / "vsn.dat", "v1");
  WriteFile(NativeInstall() / "top.dat", "old");
  patchfs::SetReadOnly((NativeInstall() / "top.dat").string());
  Collect();
  ASSERT_EQ(engine_.UncompressDownloadFile(), 1);
  EXPECT_EQ(ReadFile(NativeTemp() / "Online" / "data.dat"), "new data");
  EXPECT_EQ(lists_[0]->entries[0]->state, 6u);
  EXPECT_EQ(lists_[0]->entries[3]->state, 10u);  // kind 3: untouched
  ASSERT_EQ(engine_.InstallExtractedFiles(), 1);
  EXPECT_EQ(ReadFile(NativeInstall() / "Online" / "data.dat"), "new data");
  EXPECT_EQ(ReadFile(NativeInstall() / "top.dat"), "top");  // read-only file replaced
  // The old version file has to survive this step. If the run ended here, the client would still
  // call itself v1 and the patch would be due again.
  EXPECT_EQ(ReadFile(NativeInstall() / "Online" / "vsn.dat"), "v1");
  EXPECT_FALSE(fs::exists(NativeInstall() / "listed.dat"));
  EXPECT_FALSE(fs::exists(NativeInstall() / "ghost.dat"));
  ASSERT_EQ(engine_.CopyVersion(), 1);
  EXPECT_EQ(ReadFile(NativeInstall() / "Online" / "vsn.dat"), "v2");
  // Every row counts in the progress, listed-only ones too.
  ASSERT_EQ(host_.progress.size(), 8u);  // 3 blocks of extraction + 5 rows
  // The installation counts its rows from the start, 5 of 5, and does not carry on from the three
  // reports of the extraction.
  EXPECT_EQ(host_.progress.back().done, 5);
  EXPECT_EQ(host_.progress.back().total, 5);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(InstallTest, OnlyOnlineVsnDatIsTheVersionFile) {
  // A "vsn.dat" elsewhere goes in like any file and never stands in for
  // the real one, which still comes last.
  MakeArchive(ArchivePath("Data", "vsn.dat"), "vsn.dat", "a data file");
  MakeArchive(ArchivePath("Online", "vsn.dat"), "vsn.dat", "v2");
  // The two rows share a file name and differ only in the folder, so a choice by name alone would
  // hold back or promote the wrong one.
  AddRow("\\Online\\", "vsn.dat");
  AddRow("\\Data\\", "vsn.dat");
  WriteFile(NativeInstall() / "Online" / "vsn.dat", "v1");
  Collect();
  ASSERT_EQ(engine_.UncompressDownloadFile(), 1);
  ASSERT_EQ(engine_.InstallExtractedFiles(), 1);
  EXPECT_EQ(ReadFile(NativeInstall() / "Data" / "vsn.dat"), "a data file");
  EXPECT_EQ(ReadFile(NativeInstall() / "Online" / "vsn.dat"), "v1");
  ASSERT_EQ(engine_.CopyVersion(), 1);
  EXPECT_EQ(ReadFile(NativeInstall() / "Online" / "vsn.dat"), "v2");
}

TEST_F(InstallTest, PatchWithoutVersionFileInstallsTheRestThenFails) {
  MakeArchive(ArchivePath("", "a.dat"), "a.dat", "a");
  AddRow("\\", "a.dat");
  Collect();
  ASSERT_EQ(engine_.UncompressDownloadFile(), 1);
  ASSERT_EQ(engine_.InstallExtractedFiles(), 1);
  EXPECT_EQ(ReadFile(NativeInstall() / "a.dat"), "a");
  // With no row for Online\vsn.dat there is nothing to copy and the step returns 0. What was
  // installed before stays; nothing is rolled back.
  EXPECT_EQ(engine_.CopyVersion(), 0);
}

TEST_F(InstallTest, VersionFileThatCannotBeInstalledFailsTheStep) {
  MakeArchive(ArchivePath("Online", "vsn.dat"), "vsn.dat", "v2");
  AddRow("\\Online\\", "vsn.dat");
  // A folder under the file's own name makes the copy fail. InstallExtractedFiles still returns 1
  // below, since the version file is left to CopyVersion, which then reports the failure.
  fs::create_directories(NativeInstall() / "Online" / "vsn.dat");  // in the way of the copy
  Collect();
  ASSERT_EQ(engine_.UncompressDownloadFile(), 1);
  ASSERT_EQ(engine_.InstallExtractedFiles(), 1);
  EXPECT_EQ(engine_.CopyVersion(), 0);
}

// A file another program holds (the game closing, a scanner) is waited for a
// little; one still held after that stops the installation before its first
// file, so the client stays whole at its old version and a rerun completes.
TEST_F(InstallTest, AHeldFileStopsTheInstallationBeforeAnythingChanges) {
  MakeArchive(ArchivePath("", "a.dat"), "a.dat", "new a");
  MakeArchive(ArchivePath("", "b.dat"), "b.dat", "new b");
  AddRow("\\", "a.dat");
  AddRow("\\", "b.dat");
  WriteFile(NativeInstall() / "a.dat", "old a");
  WriteFile(NativeInstall() / "b.dat", "old b");
  Collect();
  ASSERT_EQ(engine_.UncompressDownloadFile(), 1);
  bool held = true;
  int asked = 0;
  // The hook answers for each path the engine asks about: a.dat is free, b.dat is held while the
  // flag is set. Only questions about b.dat are counted, so more than five of them show repeated
  // tries. It captures locals by reference and so has to be reset before the test ends.
  platform::SetFileHeldForTest([&](const std::string& path) {
    bool is_b = path.find("b.dat") != std::string::npos;
    asked += is_b;
    return held && is_b;
  });
  EXPECT_EQ(engine_.InstallExtractedFiles(), 0);
  EXPECT_GT(asked, 5) << "given up without waiting";
  // a.dat is free and its row comes first, so it would be new by now if files were checked one at
  // a time just before each copy. All targets have to be checked before the first is written.
  EXPECT_EQ(ReadFile(NativeInstall() / "a.dat"), "old a") << "a file went in before the held one";
  EXPECT_EQ(ReadFile(NativeInstall() / "b.dat"), "old b");
  EXPECT_TRUE(std::any_of(host_.diagnostics.begin(), host_.diagnostics.end(),
                          [](const std::string& d) { return d.rfind("cannot replace", 0) == 0; }));
  held = false;
  // The second call needs no new extraction: the refused attempt left the unpacked files in the
  // temporary folder.
  EXPECT_EQ(engine_.InstallExtractedFiles(), 1);
  platform::SetFileHeldForTest(nullptr);
  EXPECT_EQ(ReadFile(NativeInstall() / "a.dat"), "new a");
  EXPECT_EQ(ReadFile(NativeInstall() / "b.dat"), "new b");
  EXPECT_TRUE(engine_.ReplacedLauncher().empty());
}

// The running program's own file (here the test program, linked into the
// client under its own name) is noted, so that the run starts the new
// launcher instead of the client.
TEST_F(InstallTest, ReplacingTheRunningLauncherIsNoted) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps a running program's file: the end-to-end cases cover the hand-over there";
#endif
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const fs::path link = NativeInstall() / self.filename();
  std::error_code failed;
  // A hard link is the running program's file itself under a second name, which a copy would not
  // be. It works only within one file system, hence the skip when it fails.
  fs::create_hard_link(self, link, failed);
  if (failed) GTEST_SKIP() << "the test program cannot be linked into the client folder: " << failed.message();
  MakeArchive(ArchivePath("", self.filename().string()), self.filename().string(), "new launcher");
  AddRow("\\", self.filename().string());
  WriteFile(NativeInstall() / (self.filename().string() + ".next"), "a successor an earlier run left");
  Collect();
  ASSERT_EQ(engine_.UncompressDownloadFile(), 1);
  ASSERT_EQ(engine_.InstallExtractedFiles(), 1);
  // The link shares its data with the test program, so the new launcher has to arrive as a
  // separate file taking over the name, not as bytes written into the old one.
  EXPECT_EQ(ReadFile(link), "new launcher");
  EXPECT_EQ(engine_.ReplacedLauncher(), Install(self.filename().string()));
  EXPECT_FALSE(fs::exists(NativeInstall() / (self.filename().string() + ".next"))) << "a stale successor was kept";
}

TEST_F(InstallTest, MemberInASubfolderIsNotFoundByTheInstallation) {
  MakeArchive(ArchivePath("Online", "data.dat"), "sub/data.dat", "x");
  AddRow("\\Online\\", "data.dat");
  Collect();
  ASSERT_EQ(engine_.UncompressDownloadFile(), 1);
  // Extraction keeps the member's subfolder, so the file lands in Online/sub. The installation
  // looks for Online/data.dat, as the row says, and returns 0.
  EXPECT_EQ(ReadFile(NativeTemp() / "Online" / "sub" / "data.dat"), "x");
  EXPECT_EQ(engine_.InstallExtractedFiles(), 0);
}

TEST_F(InstallTest, BadArchivesNameTheirErrorInText28) {
  struct Case {
    const char* label;
    std::function<void(const fs::path&)> make;
    std::string detail;
  } cases[] = {
      {"two members",
       [](const fs::path& p) {
         ZipWriter z(p.string());
         z.Add("a.dat", "1");
         z.Add("b.dat", "2");
       },
       "PARAMETER ERROR(-102)"},
      {"no member", [](const fs::path& p) { ZipWriter z(p.string()); }, "PARAMETER ERROR(-102)"},
      {"not a zip", [](const fs::path& p) { WriteFile(p, "garbage"); }, "PARAMETER ERROR(-102)"},
      {"damaged member",
       [](const fs::path& p) {
         {
           // The inner scope destroys the writer, and so finishes the archive, before the file is
           // read back and changed.
           ZipWriter z(p.string());
           z.Add("a.dat", std::string(5000, 'q'), false);  // stored, so the damage reaches the CRC check
         }
         std::string raw = ReadFile(p);
         // One byte inside the stored run changes from q to r. The length stays the same and the
         // headers are untouched, so the archive still opens and only the checksum disagrees.
         raw[raw.find(std::string(100, 'q')) + 50] = 'r';
         WriteFile(p, raw);
       },
       "CRC ERROR(-105)"},
  };
  for (const Case& c : cases) {
    // Each case starts from empty lists, an empty temporary folder, a new engine and its own
    // recorder, so the single box counted below belongs to this case.
    lists_.clear();
    fs::remove_all(NativeTemp());
    fs::create_directories(NativeTemp());
    platform::MessageBoxRecorder boxes;
    CHTTPDownloader engine;
    engine.SetContext(&host_);
    c.make(ArchivePath("", "a.dat"));
    ASSERT_TRUE(fs::exists(ArchivePath("", "a.dat"))) << c.label;
    AddRow("\\", "a.dat");
    ASSERT_EQ(engine.MakeResultList_NecessaryFile(&lists_), 1);
    EXPECT_EQ(engine.UncompressDownloadFile(), 0) << c.label;
    ASSERT_EQ(boxes.Boxes().size(), 1u) << c.label;
    EXPECT_EQ(boxes.Boxes()[0].text, "RT-00000028 a.dat.ZIP " + c.detail) << c.label;
    EXPECT_EQ(boxes.Boxes()[0].caption, "Tolmark(Brelinvar) Patch");
    EXPECT_EQ(boxes.Boxes()[0].flags, platform::kMbOk | platform::kMbIconError);
    EXPECT_FALSE(fs::exists(NativeTemp() / "a.dat")) << c.label;  // no partial output
  }
}

// A refused archive's bytes serve only its own second try: the same path
// rewritten, or another archive, is read afresh.
TEST_F(InstallTest, AnArchiveRefusedOnceIsReadAfreshNextTime) {
  const fs::path archive = ArchivePath("", "a.dat");
  // This is the same file as above, spelled the way the host gives paths. The folder already ends
  // in a separator, so the name is simply appended.
  const std::string path = host_.TemporaryFolder() + "a.dat.zip";
  CHTTPDownloader engine;
  engine.SetContext(&host_);
  platform::MessageBoxRecorder boxes;
  WriteFile(archive, "garbage, not a zip");
  EXPECT_EQ(engine.ExtractArchive(path, host_.TemporaryFolder(), false, nullptr), -102);
  MakeArchive(archive, "a.dat", "fine");
  EXPECT_EQ(engine.ExtractArchive(path, host_.TemporaryFolder(), false, nullptr), 0);
  EXPECT_EQ(ReadFile(NativeTemp() / "a.dat"), "fine");
}

TEST_F(InstallTest, HostileMemberNamesTouchNothing) {
  // The names climb out of the folder, start at a root or a drive, use a device name reserved by
  // Windows, or aim at the launcher's trust file. All are refused with -103, unlike the -102 of an
  // archive that cannot be used at all.
  for (const char* member : {"../evil.dat", "sub/../../evil.dat", "/tmp/evil.dat", "\\evil.dat", "C:evil.dat", "aux.dat",
                             "Online/trust.dat"}) {
    lists_.clear();
    platform::MessageBoxRecorder boxes;
    CHTTPDownloader engine;
    engine.SetContext(&host_);
    MakeArchive(ArchivePath("Online", "a.dat"), member, "evil");
    AddRow("\\Online\\", "a.dat");
    ASSERT_EQ(engine.MakeResultList_NecessaryFile(&lists_), 1);
    EXPECT_EQ(engine.UncompressDownloadFile(), 0) << member;
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("BAD ZIP FILE(-103)"), std::string::npos) << member;
  }
  // This is where the climbing names would land: the row unpacks into Online under the temporary
  // folder, and from there both "../evil.dat" and "sub/../../evil.dat" lead one level up.
  EXPECT_FALSE(fs::exists(NativeTemp() / "evil.dat"));
  EXPECT_FALSE(fs::exists(NativeInstall() / "evil.dat"));
  EXPECT_FALSE(fs::exists(scratch_.path() / "evil.dat"));
  EXPECT_FALSE(fs::exists("/tmp/evil.dat"));
}

TEST_F(InstallTest, StopDuringExtractionDeletesThePartialFile) {
  MakeArchive(ArchivePath("", "big.dat"), "big.dat", RandomBytes(100000, 3));
  AddRow("\\", "big.dat");
  Collect();
  // The stop is asked for at the first progress report, when the output has been started. The step
  // has to return 0, remove that output and not mark the row as extracted.
  host_.StopAfterProgress(1);
  EXPECT_EQ(engine_.UncompressDownloadFile(), 0);
  EXPECT_FALSE(fs::exists(NativeTemp() / "big.dat"));
  EXPECT_NE(lists_[0]->entries[0]->state, 6u);
}

TEST_F(InstallTest, DeleteListRemovesNamedFilesAndEmptyFolders) {
  for (const char* f : {"Online/a.dll", "Online/keep.dll", "maps/old/1.map", "maps/old/2.map", "maps/gone/x.map",
                        "maps/gone/deeper/y.map", "locked.dll"})
    WriteFile(NativeInstall() / f, "x");
  WriteFile(scratch_.path() / "outside.dat", "x");
  WriteFile(NativeInstall() / "Online" / "outside.dat", "x");
  patchfs::SetReadOnly((NativeInstall() / "locked.dll").string());
  std::string outside = (scratch_.path() / "outside.dat").string();
  // Lines end in CRLF or LF and may be empty. A trailing backslash names a folder, whose own files
  // go but not those in its subfolders. The later lines try parent steps, absolute and drive paths
  // and a colon suffix; they are skipped and the call still returns 1.
  WriteFile(NativeTemp() / "delete.txt", "Online\\a.dll\r\nmaps\\old\\\n\nmaps\\gone\\\nlocked.dll\n"
                                         "..\\outside.dat\nOnline\\..\\..\\outside.dat\n" + outside + "\n" +
                                         "\\outside.dat\nC:\\outside.dat\nOnline\\outside.dat:x\n");
  EXPECT_EQ(engine_.ApplyDeleteList(), 1);
  EXPECT_FALSE(fs::exists(NativeInstall() / "Online" / "a.dll"));
  EXPECT_TRUE(fs::exists(NativeInstall() / "Online" / "keep.dll"));
  // Both files of maps/old are listed by way of their folder, so it ends up empty and goes too.
  // maps/gone has to stay because deeper/y.map is still in it.
  EXPECT_FALSE(fs::exists(NativeInstall() / "maps" / "old"));
  EXPECT_FALSE(fs::exists(NativeInstall() / "maps" / "gone" / "x.map"));
  EXPECT_TRUE(fs::exists(NativeInstall() / "maps" / "gone" / "deeper" / "y.map"));
  EXPECT_TRUE(fs::exists(NativeInstall() / "locked.dll"));  // read-only stays
  EXPECT_TRUE(fs::exists(scratch_.path() / "outside.dat"));
  EXPECT_TRUE(fs::exists(NativeInstall() / "Online" / "outside.dat"));
  EXPECT_FALSE(fs::exists(NativeTemp() / "delete.txt"));
  // An empty list deletes nothing and goes itself.
  WriteFile(NativeTemp() / "delete.txt", "");
  EXPECT_EQ(engine_.ApplyDeleteList(), 1);
  EXPECT_TRUE(fs::exists(NativeInstall() / "Online" / "keep.dll"));
  EXPECT_FALSE(fs::exists(NativeTemp() / "delete.txt"));
}

// The launcher's trust state is its own: no line of a delete list removes
// it, not by its name in any letter case, nor by emptying its folder.
TEST_F(InstallTest, DeleteListLeavesTheTrustStateAlone) {
  // The last name has the form of a Windows short name, by which trust.dat could be reached
  // without being spelled out.
  const char* trust[] = {"Online/trust.root", "Online/trust.dat", "Online/trust.dat.new", "Online/TRUST~1.DAT"};
  for (const char* f : trust) WriteFile(NativeInstall() / f, "kept");
  WriteFile(NativeInstall() / "Online" / "other.dat", "x");
  // The closing line empties the whole folder: other.dat goes, while the four trust files stay,
  // although three of them are in the list by name and one by its short form.
  WriteFile(NativeTemp() / "delete.txt", "Online\\trust.root\r\nonline\\TRUST.DAT\r\nOnline\\trust.dat.new\r\n"
                                         "Online\\TRUST~1.DAT\r\nOnline\\\r\n");
  EXPECT_EQ(engine_.ApplyDeleteList(), 1);
  for (const char* f : trust) EXPECT_EQ(ReadFile(NativeInstall() / f), "kept") << f;
  EXPECT_FALSE(fs::exists(NativeInstall() / "Online" / "other.dat"));
}

// In a patch the list is taken before the downloads and applied after the
// installation: until then its files are still there to build from, and
// what the patch installed under a name the list gives (or in a folder it
// empties) is the patch's, as when the list went first.
TEST_F(InstallTest, ATakenDeleteListRemovesItsFilesOnlyAfterTheInstallation) {
  for (const char* f : {"data/old.pak", "maps/gone/x.map", "maps/gone/again.map", "Online/trust.dat", "kept.dat"})
    WriteFile(NativeInstall() / f, "old");
  WriteFile(NativeTemp() / "delete.txt", "data\\old.pak\nmaps\\gone\\\nOnline\\\nreturns.dat\n");
  WriteFile(NativeInstall() / "returns.dat", "old");
  // Taking the list removes delete.txt, so from here on the engine alone remembers what is to be
  // deleted.
  ASSERT_EQ(engine_.TakeDeleteList(), 1);
  EXPECT_FALSE(fs::exists(NativeTemp() / "delete.txt"));
  std::vector<std::string> leaving = engine_.LeavingFiles();
  std::sort(leaving.begin(), leaving.end());
  EXPECT_EQ(leaving, (std::vector<std::string>{"data\\old.pak", "maps\\gone\\again.map", "maps\\gone\\x.map",
                                               "returns.dat"}));
  EXPECT_EQ(ReadFile(NativeInstall() / "data" / "old.pak"), "old") << "taking the list deletes nothing";

  MakeArchive(ArchivePath("maps/gone", "again.map"), "again.map", "new map");
  MakeArchive(ArchivePath("", "returns.dat"), "returns.dat", "new");
  AddRow("\\maps\\gone\\", "again.map");
  AddRow("\\", "returns.dat");
  Collect();
  ASSERT_EQ(engine_.UncompressDownloadFile(), 1);
  ASSERT_EQ(engine_.InstallExtractedFiles(), 1);
  // again.map and returns.dat are on the list but were just installed, so they stay. x.map, from
  // the same listed folder, was not and goes.
  ASSERT_EQ(engine_.DeleteListedFiles(), 1);
  EXPECT_FALSE(fs::exists(NativeInstall() / "data" / "old.pak"));
  EXPECT_FALSE(fs::exists(NativeInstall() / "maps" / "gone" / "x.map"));
  EXPECT_EQ(ReadFile(NativeInstall() / "maps" / "gone" / "again.map"), "new map");
  EXPECT_EQ(ReadFile(NativeInstall() / "returns.dat"), "new");
  EXPECT_EQ(ReadFile(NativeInstall() / "Online" / "trust.dat"), "old");
  EXPECT_EQ(ReadFile(NativeInstall() / "kept.dat"), "old");
  // Applied once: a second call has nothing left to remove.
  WriteFile(NativeInstall() / "data" / "old.pak", "back");
  ASSERT_EQ(engine_.DeleteListedFiles(), 1);
  EXPECT_TRUE(fs::exists(NativeInstall() / "data" / "old.pak"));
}

TEST_F(InstallTest, TemporaryFolderIsEmptiedButKept) {
  WriteFile(NativeTemp() / "Online" / "x.zip", "z");
  WriteFile(NativeTemp() / "Online" / "x.dat", "d");
  WriteFile(NativeTemp() / "Online" / "Deep" / "y.zip.tmp", "t");
  WriteFile(NativeTemp() / "101", "l");
  patchfs::SetReadOnly((NativeTemp() / "Online" / "Deep" / "y.zip.tmp").string());
  // The folder is passed without its trailing separator, which Temp() carries. Nested folders and
  // the read-only file in Deep have to go as well.
  engine_.DeleteUnnecessaryDirectory(Temp().substr(0, Temp().size() - 1));
  EXPECT_TRUE(fs::is_directory(NativeTemp()));
  EXPECT_TRUE(fs::is_empty(NativeTemp()));
}

TEST_F(InstallTest, ForceDeleteGetsPastReadOnly) {
  WriteFile(NativeTemp() / "r.tmp", "x");
  patchfs::SetReadOnly((NativeTemp() / "r.tmp").string());
  // The plain removal has to be refused first; otherwise the forced one below would prove nothing
  // about read-only files.
  EXPECT_EQ(patchfs::RemoveFile(Temp("r.tmp")), patchfs::Result::kAccessDenied);
  CHTTPDownloader::ForceDeleteFile(Temp("r.tmp"));
  EXPECT_FALSE(fs::exists(NativeTemp() / "r.tmp"));
  CHTTPDownloader::ForceDeleteFile(Temp("missing.tmp"));  // nothing happens
}

TEST_F(InstallTest, SetContextRemovesAStaleDeleteList) {
  // This list lies in the client folder, not in the temporary folder where the engine picks up a
  // patch's own list, and setting the context is enough to remove it.
  WriteFile(NativeInstall() / "delete.txt", "x");
  engine_.SetContext(&host_);
  EXPECT_FALSE(fs::exists(NativeInstall() / "delete.txt"));
}

}  // namespace
