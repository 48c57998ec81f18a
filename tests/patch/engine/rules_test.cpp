// Small rules of the engine: path safety, lowering, texts of codes, digest.
#include <gtest/gtest.h>

#include <cstring>

#include "patch/archive/zip_errors.h"
#include "patch/engine/fill_text.h"
#include "patch/engine/patch_engine.h"
#include "patch/paths/delete_list.h"
#include "patch/paths/patch_paths.h"
#include "test_support.h"

namespace {

using namespace testing_patch;

TEST(PatchPaths, OnlyRelativePathsInsideTheFolderPass) {
  struct Case {
    std::string path;
    bool safe;
  } cases[] = {
      {"data.dat", true},        {"Online\\data.dat", true}, {"maps\\old\\", true},
      {"a..b\\c", true},         {"", false},                // an empty path names nothing
      {"...\\x", false},          // a part ending with a dot
      {"..", false},             {"..\\x", false},           {"x\\..\\..\\y", false},
      {"x/../y", false},         {"C:\\x", false},           {"c:x", false},
      {"\\abs", false},          {"/etc/passwd", false},     {"\\\\server\\share", false},
      {std::string("..\0x", 4), false},  // the file system reads ".."
      {std::string("a\0\\", 3), false},
  };
  for (const Case& c : cases) EXPECT_EQ(patchpath::IsSafeRelative(c.path), c.safe) << c.path;
  EXPECT_TRUE(patchpath::IsSafeFolder("\\"));
  EXPECT_TRUE(patchpath::IsSafeFolder("\\Online\\Data\\"));
  EXPECT_FALSE(patchpath::IsSafeFolder("Online\\"));
  EXPECT_FALSE(patchpath::IsSafeFolder("\\\\server\\share\\"));
  EXPECT_FALSE(patchpath::IsSafeFolder("\\..\\"));
  EXPECT_FALSE(patchpath::IsSafeFolder("\\C:\\"));
  EXPECT_FALSE(patchpath::IsSafeFolder("\\Data\\aux\\"));
}

// A delete list comes from the network: only lines that name something
// inside the install folder, and neither a device nor the launcher's trust
// state, become items, in the list's order.
TEST(DeleteList, OnlyLinesInsideTheInstallFolderAreTaken) {
  static const char raw[] =
      "Online\\a.dll\r\n"
      "maps\\old\\\n"
      "\n"
      "\r\n"
      "..\\outside.dll\n"
      "C:\\Windows\\x.dll\n"
      "\\abs.dll\n"
      ".\\\n"              // the install folder itself
      ".\n"
      "a\\.\\\n"           // "." is a part ending with a dot
      "..\0\\\n"          // the parent folder as the file system reads it
      "\0\\\n"            // the install folder as the file system reads it
      "aux.dat\n"
      "Data\\COM1.txt\n"
      "Online\\trust.root\n"
      "online\\TRUST.DAT\r\n"
      "Online\\trust.dat.new\n"
      "Online\\trust.dat\\\n"  // a folder in the state file's place
      "last.dat";           // no line end
  const std::string text(raw, sizeof raw - 1);
  std::vector<std::pair<std::string, bool>> got;
  for (const deletelist::Item& item : deletelist::Read(text)) got.emplace_back(item.path, item.folder);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, bool>>{
                     {"Online\\a.dll", false}, {"maps\\old\\", true}, {"last.dat", false}}));
}

TEST(PatchPaths, LoweringAndSlashes) {
  EXPECT_EQ(patchpath::ToLowerAnsi("\\ONLINE\\Data.DAT"), "\\online\\data.dat");
  EXPECT_EQ(patchpath::ToSlashes("\\Online\\Data\\"), "/Online/Data/");
  EXPECT_EQ(patchpath::FolderPart("\\"), "");
  EXPECT_EQ(patchpath::FolderPart("\\Online\\"), "Online\\");
}

TEST(ZipErrors, DescriptionsNameTextAndCode) {
  struct Case {
    int code;
    std::string text;
  } cases[] = {
      {-105, "CRC ERROR(-105)"},   {-104, "INTERNAL ERROR(-104)"}, {-103, "BAD ZIP FILE(-103)"},
      {-102, "PARAMETER ERROR(-102)"}, {-100, "END OF LIST OF FILE(-100)"}, {-6, "VERSION ERROR(-6)"},
      {-5, "BUFFER ERROR(-5)"},    {-4, "MEMORY ERROR(-4)"},        {-3, "DATA ERROR(-3)"},
      {-2, "STREAM ERROR(-2)"},    {-1, "Unknown Error(-1)"},        {-7, "Unknown Error(-7)"},
      {2, std::string(std::strerror(2)) + "(2)"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeZipError(c.code), c.text);
}

TEST(EngineTexts, TableTextsFillTwoValuesButNeverActAsFormat) {
  EXPECT_EQ(engine::FillTwoStrings("Cannot unpack %s: %s", "a.zip", "CRC ERROR(-105)"),
            "Cannot unpack a.zip: CRC ERROR(-105)");
  EXPECT_EQ(engine::FillTwoStrings("100%% %s %d %n %s %s", "a", "b"), "100% a %d %n b %s");
  // A text without places (a missing table row) still carries the detail.
  EXPECT_EQ(engine::FillTwoStrings("RT-00000028", "a.zip", "PARAMETER ERROR(-102)"),
            "RT-00000028 a.zip PARAMETER ERROR(-102)");
}

TEST(Digest, MissingFileIsZeroAndContentChangesIt) {
  ScratchDir dir;
  EXPECT_EQ(CHTTPDownloader::ComputeFileDigest((dir.path() / "none").string()), 0);
  // Several 8,192-byte blocks, so the running sum over blocks is exercised.
  std::string data = RandomBytes(20000, 1);
  WriteFile(dir.path() / "a", data);
  std::int32_t d1 = CHTTPDownloader::ComputeFileDigest((dir.path() / "a").string());
  data[15000] ^= 1;
  WriteFile(dir.path() / "a", data);
  std::int32_t d2 = CHTTPDownloader::ComputeFileDigest((dir.path() / "a").string());
  EXPECT_NE(d1, d2);
  // Values worked out by hand from the deployed constants: the tool that
  // writes the lists and every launcher already shipped must agree on them.
  WriteFile(dir.path() / "b", "Tolmark");
  EXPECT_EQ(CHTTPDownloader::ComputeFileDigest((dir.path() / "b").string()), 355083991);
  std::string blocks;
  for (int i = 0; i < 40; ++i)
    for (int b = 0; b < 256; ++b) blocks += static_cast<char>(b);
  WriteFile(dir.path() / "c", blocks);
  EXPECT_EQ(CHTTPDownloader::ComputeFileDigest((dir.path() / "c").string()), 242766861);
}

}  // namespace
