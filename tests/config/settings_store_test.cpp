/*
 * Takes a SettingsStore through its work: open the containers in their slots, load text tables
 * from them, select a row of the settings table, and read the small service and version files.
 * Each step depends on the one before, and the tests also call them too early or with damaged
 * input. Failures come back as 0, and many also show a message box, which boxes_ records; the
 * tests check which failures speak and which stay silent. Temporary files must be gone after each
 * load, whether it worked or not.
 */
#include <gtest/gtest.h>

#include "config/run_text.h"
#include "store_fixture.h"

namespace {

using test_support::StoreTest;

TEST_F(StoreTest, LoadsTextTablesAndFormatsMessages) {
  OpenContainers();
  // Without a table the result is empty; once one is loaded, an unknown key gives the key and
  // "Unknown error." instead.
  EXPECT_STREQ(store_.FormatTextMessage("ET_FAIL_TO_LOAD_NTN"), "");  // nothing loaded yet
  ASSERT_EQ(store_.LoadOnlineText(SettingsStore::kErrorTextSlot, SettingsStore::kGtsSlot, "ErrorText_Eng.dat", "EET", 0), 1);
  EXPECT_EQ(TempFileCount(), 0u);  // the extracted table is deleted after loading
  EXPECT_STREQ(store_.FormatTextMessage("ET_FAIL_TO_LOAD_NTN", {"ntn.con", 7}),
               "ET_FAIL_TO_LOAD_NTN\n\n\n\nCannot read ntn.con (code 7).");
  EXPECT_STREQ(store_.FormatTextMessage("ET_NOT_THERE"), "ET_NOT_THERE\n\n\n\nUnknown error.");
  // Conversions without a fitting argument stay as written; a key is never a format.
  EXPECT_STREQ(store_.FormatTextMessage("ET_FAIL_TO_LOAD_NTN"), "ET_FAIL_TO_LOAD_NTN\n\n\n\nCannot read %s (code %d).");
  EXPECT_STREQ(store_.FormatTextMessage("ET_%s%n"), "ET_%s%n\n\n\n\nUnknown error.");
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(StoreTest, RunTextsComeFromTheProcessWideStore) {
  OpenContainers();
  // With no process-wide store the fallback is "RT-" and the number in eight digits. A loaded
  // table gives the same for a number it lacks, as 74 shows below.
  EXPECT_STREQ(GetRunText(61), "RT-00000061");
  ASSERT_EQ(store_.LoadOnlineText(SettingsStore::kRunTextSlot, SettingsStore::kGtsSlot, "English\\Run.dat", "RT", 0), 1);
  EXPECT_STREQ(GetRunText(61), "RT-00000061");  // not yet the process-wide store
  SetSettingsStore(&store_);
  EXPECT_STREQ(GetRunText(61), "Up to date.");
  EXPECT_STREQ(GetRunText(74), "RT-00000074");
  OnlineText* texts = store_.GetOnlineText(SettingsStore::kRunTextSlot);
  ASSERT_NE(texts, nullptr);
  EXPECT_STREQ(texts->GetTextByNumber(74), "RT-00000074");
  // Number 0 gives a null pointer and not the fallback text, so callers must be ready for both.
  EXPECT_EQ(texts->GetTextByNumber(0), nullptr);
  EXPECT_EQ(texts->GetText(nullptr), nullptr);
  // Cleared before the texts are released and the fixture's store goes away, so that GetRunText is
  // not left with a pointer to it.
  SetSettingsStore(nullptr);
  store_.ReleaseOnlineTexts(SettingsStore::kTextSlots);
  EXPECT_EQ(store_.GetOnlineText(SettingsStore::kRunTextSlot), nullptr);
}

TEST_F(StoreTest, TextSlotFailuresAreShown) {
  OpenContainers();
  EXPECT_EQ(store_.LoadOnlineText(0, SettingsStore::kGtsSlot, "Missing.dat", "EET", 0), 0);
  EXPECT_EQ(store_.LoadOnlineText(0, 4, "ErrorText_Eng.dat", "EET", 0), 0);  // slot 4 is not open
  EXPECT_EQ(store_.LoadOnlineText(0, SettingsStore::kGtsSlot, nullptr, "EET", 0), 0);
  // Three loads failed but only the missing member is shown; a slot that is not open and a null
  // name fail silently.
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "Error [ GetFile:Missing.dat ] - Cannot find this file in Script Controller!\n");
  EXPECT_EQ(boxes_.Boxes()[0].caption, "OperationManager");
}

TEST_F(StoreTest, UnparsableTextTableShowsBothMessages) {
  gts_ = Put("System.gts", test_support::Container(2, 0, {{"ErrorText_Eng.dat", "not unicode"}}));
  ASSERT_EQ(store_.LoadScriptFile(SettingsStore::kGtsSlot, gts_.c_str(), 0), 1);
  EXPECT_EQ(store_.LoadOnlineText(0, SettingsStore::kGtsSlot, "ErrorText_Eng.dat", "EET", 0), 0);
  auto boxes = boxes_.Boxes();
  // The parser shows its own box first, under the name of the table, then the store adds one under
  // its own caption. The slot stays empty.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "OCP2 Error [ ErrorText_Eng.dat:Initialize ] - This File is not Based UNICODE!");
  EXPECT_EQ(boxes[0].caption, "ErrorText_Eng.dat");
  EXPECT_EQ(boxes[1].text, "ErrorText_Eng.dat : Cannot Initialize OnlineText!");
  EXPECT_EQ(boxes[1].caption, "OperationManager");
  EXPECT_EQ(TempFileCount(), 0u);
  EXPECT_EQ(store_.GetOnlineText(0), nullptr);
}

TEST_F(StoreTest, ContainerThatCannotBeOpenedIsShown) {
  // The container is good; the key is off by one, so the failure comes from the key check.
  EXPECT_EQ(store_.LoadScriptFile(SettingsStore::kGcsSlot, gcs_.c_str(), deployment::kGcsKey + 1), 0);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "Error [ InitScriptController:" + gcs_ + " ] - Script File Key Value is invalid!");
  EXPECT_EQ(boxes_.Boxes()[0].caption, "OperationManager");
}

TEST_F(StoreTest, SelectsTheFirstMatchingRow) {
  OpenContainers();
  EXPECT_STREQ(store_.VSIP(), "");  // unset before a selection
  EXPECT_EQ(store_.CLSetting(), 0u);
  ASSERT_EQ(store_.SelectSettings(0, 82, 101), 1);
  EXPECT_STREQ(store_.ServiceTitle(), "Korea Test");
  EXPECT_STREQ(store_.VSIP(), "10.0.0.3");
  EXPECT_STREQ(store_.VSIP(), "10.0.0.3");  // a second read gives the same plain text
  EXPECT_STREQ(store_.SVSIP(), "10.0.0.2");
  EXPECT_STREQ(store_.ServiceLanguageName(), "English");
  EXPECT_STREQ(store_.ReturnPageAddress(), "http://back.example.com/");
  EXPECT_EQ(store_.GTSQM(), 0x2Au);
  EXPECT_EQ(store_.LanguageCode(), 1033u);
  EXPECT_EQ(store_.LCSetting(), 1u);
  EXPECT_EQ(TempFileCount(), 0u);
  // Zero matches any value: the first row of nation 852 in file order.
  ASSERT_EQ(store_.SelectSettings(0, 852, 0), 1);
  EXPECT_STREQ(store_.ServiceTitle(), "Hong Kong");
  ASSERT_EQ(store_.SelectSettings(1, 852, 101), 1);
  EXPECT_STREQ(store_.ServiceTitle(), "Hong Kong Test");
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(StoreTest, SelectionFailuresAreShown) {
  // This failure adds no box, which is why four failures leave three boxes at the end.
  EXPECT_EQ(store_.SelectSettings(0, 82, 1001), 0);  // no container yet: silent
  EXPECT_TRUE(boxes_.Boxes().empty());
  OpenContainers();
  EXPECT_EQ(store_.SelectSettings(0, 1, 1), 0);
  // Only the line of column names and the line of types, with no row below them.
  MakeGcs("#\tServerGroup\n$\tINT\n");
  SettingsStore other;
  ASSERT_EQ(other.LoadScriptFile(SettingsStore::kGcsSlot, gcs_.c_str(), deployment::kGcsKey), 1);
  EXPECT_EQ(other.SelectSettings(0, 82, 1001), 0);
  // Here the table itself is missing from the container, which has a text of its own, other than
  // that for a row not found.
  gcs_ = Put("System.gcs", test_support::Container(2, deployment::kGcsKey, {{"Other.dat", "x"}}));
  SettingsStore third;
  ASSERT_EQ(third.LoadScriptFile(SettingsStore::kGcsSlot, gcs_.c_str(), deployment::kGcsKey), 1);
  EXPECT_EQ(third.SelectSettings(0, 82, 1001), 0);
  auto boxes = boxes_.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "Cannot find Settings in SettingList_TextType!");
  EXPECT_EQ(boxes[1].text, "");  // a table without rows fails with an empty error text
  EXPECT_EQ(boxes[2].text, "Cannot Find SettingList");
  for (const auto& b : boxes) EXPECT_EQ(b.caption, "OperationManager");
  EXPECT_EQ(TempFileCount(), 0u);
}

TEST_F(StoreTest, MissingSettingColumnIsShownAndLeftUnset) {
  MakeGcs("#\tServerGroup\tServiceNation\tServiceType\tVSIP\n$\tINT\tINT\tINT\tSTR\nr\t0\t82\t1001\t1.2.3.4\n");
  OpenContainers();
  // Selecting succeeds although most columns are missing; each value without a column is left
  // empty.
  ASSERT_EQ(store_.SelectSettings(0, 82, 1001), 1);
  EXPECT_STREQ(store_.VSIP(), "1.2.3.4");
  EXPECT_STREQ(store_.ServiceTitle(), "");
  auto boxes = boxes_.Boxes();
  // Checks the first box only, since the number of boxes grows with the columns the table lacks.
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].text, "Cannot Find Column - Column Name [ ServiceLanguageName ]");
  EXPECT_EQ(boxes[0].caption, "CommonParser2");
}

// One service file and what the store must hold after reading it. The failing cases expect zeros,
// the values of a store that has read nothing.
struct FileCase {
  const char* label;
  std::string bytes;
  int result;
  std::int32_t group, nation, type;
};

// Appends each word as its four bytes in memory order. The count is given because a word such as
// 1001 contains zero bytes, which would end a plain string.
std::string Words(std::initializer_list<std::uint32_t> words) {
  std::string s;
  for (std::uint32_t w : words) s.append(reinterpret_cast<const char*>(&w), 4);
  return s;
}

TEST_F(StoreTest, ReadsTheServiceFile) {
  // The first word tells the layout: 1001 is followed by group, nation and type, 1000 by nation
  // and type only, with the group left at 0. In the truncated case group and nation are there, but
  // none of it may be kept.
  const FileCase cases[] = {
      {"long record", Words({1001, 1, 852, 101}), 1, 1, 852, 101},
      {"short record", Words({1000, 5, 2}), 1, 0, 5, 2},
      {"other tag", Words({999, 1, 2, 3}), 0, 0, 0, 0},
      {"truncated long", Words({1001, 1, 852}), 0, 0, 0, 0},
      {"empty", "", 0, 0, 0, 0},
  };
  for (const FileCase& c : cases) {
    // A new store for each case, so that values from the case before cannot pass for a result.
    SettingsStore store;
    Put("ntn.con", c.bytes);
    EXPECT_EQ(store.ReadNationFile(Path("ntn.con").c_str()), c.result) << c.label;
    EXPECT_EQ(store.Group(), c.group) << c.label;
    EXPECT_EQ(store.Nation(), c.nation) << c.label;
    EXPECT_EQ(store.Type(), c.type) << c.label;
  }
  EXPECT_EQ(store_.ReadNationFile(Path("none.con").c_str()), 0);
}

TEST_F(StoreTest, ReadsTheVersionFile) {
  // The file holds the complement of the version: the bytes read as 0xFFFFFFFE, and ~0xFFFFFFFE is
  // 1.
  Put("vsn.dat", std::string("\xFE\xFF\xFF\xFF", 4));
  ASSERT_EQ(store_.ReadVersionFile(Path("vsn.dat").c_str()), 1);
  EXPECT_EQ(store_.ClientVersion(), 1u);
  Put("short.dat", "\x01\x02");
  EXPECT_EQ(store_.ReadVersionFile(Path("short.dat").c_str()), 0);
  // The file of two bytes is too short for a version, and the one read before stays.
  EXPECT_EQ(store_.ClientVersion(), 1u);
  EXPECT_EQ(store_.ReadVersionFile(Path("none.dat").c_str()), 0);
}

TEST_F(StoreTest, BackslashPathsReachTheFiles) {
  std::filesystem::create_directories(dir_ / "Online");
  Put("Online/vsn.dat", Words({~123456u}));
  // The folder keeps the separators of the platform and only the tail uses backslashes, so the
  // store has to cope with both in one path.
  std::string path = dir_.string() + "\\Online\\vsn.dat";
  ASSERT_EQ(store_.ReadVersionFile(path.c_str()), 1);
  EXPECT_EQ(store_.ClientVersion(), 123456u);
}

}  // namespace
