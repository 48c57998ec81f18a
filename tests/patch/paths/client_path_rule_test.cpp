// The one path rule that the launcher applies to every path the patch server
// names, and the publisher to every name it writes.
#include <gtest/gtest.h>

#include <string>

#include "patch/paths/client_path_rule.h"
#include "patch/paths/patch_paths.h"

namespace {

// A part of the reason a refused path gets; null for a path that passes.
struct Case {
  std::string path;
  const char* reason;
};

constexpr char kOutside[] = "leaves the client folder";
constexpr char kDevice[] = "names a Windows device";
constexpr char kTrust[] = "names the launcher's trust state";
constexpr char kDot[] = "ends with \".\" or a blank";
constexpr char kColon[] = "names a drive or a data stream";
constexpr char kControl[] = "zero or control byte";

void ExpectJudged(const Case& c) {
  const char* why = clientpath::Refusal(c.path);
  if (!c.reason) {
    EXPECT_EQ(why, nullptr) << "\"" << c.path << "\" refused: " << why;
    return;
  }
  ASSERT_NE(why, nullptr) << "\"" << c.path << "\" passed";
  EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << "\"" << c.path << "\": " << why;
}

TEST(ClientPathRule, PassesOrdinaryClientPathsWithEitherSeparator) {
  const Case cases[] = {
      {"data.dat", nullptr},           {"Online\\Data\\map.dat", nullptr}, {"Online/Data/map.dat", nullptr},
      {"maps\\old\\", nullptr},        {"a..b\\c", nullptr},               {"Sub Folder\\a b.dat", nullptr},
      {".hidden", nullptr},            {"a\\\\b", nullptr},                {"Online\\vsn.dat", nullptr},
      // Names that only begin like a device.
      {"auxiliary.dat", nullptr},      {"console.cfg", nullptr},           {"com10.dat", nullptr},
      {"lpt.dat", nullptr},            {"nul_.txt", nullptr},              {"Data\\com1x\\a", nullptr},
      // Only the top folder "Online" holds the trust state.
      {"trust.dat", nullptr},          {"Data\\Online\\trust.dat", nullptr}, {"Onlinex\\trust.dat", nullptr},
      {"Online\\trusted.dat", nullptr}, {"Online\\trust", nullptr},        {"Online\\", nullptr},
      // Double-byte names: 949 "한글.dat", and 932 "表.dat", whose first
      // character ends with the byte of "\".
      {"\xC7\xD1\xB1\xDB.dat", nullptr}, {"\x95\\.dat", nullptr},          {"Online\\\x95\\trust.dat", nullptr},
  };
  for (const Case& c : cases) ExpectJudged(c);
}

TEST(ClientPathRule, RefusesEveryPathTheLauncherMustNotTouch) {
  const Case cases[] = {
      {"", "is empty"},
      {"a\x01" "b", kControl},          {"a\x7F", kControl},               {std::string("..\0x", 4), kControl},
      {std::string("a\0\\", 3), kControl}, {"a\tb.dat", kControl},
      {"\\abs", kOutside},              {"/etc/passwd", kOutside},          {"\\\\server\\share", kOutside},
      {"..", kOutside},                 {"..\\x", kOutside},                {"x\\..\\..\\y", kOutside},
      {"x/../y", kOutside},             {"Data\\..", kOutside},
      {"C:\\x", kColon},                {"c:x", kColon},                    {"data.dat:stream", kColon},
      {"Online\\a.dat::$DATA", kColon},
      {"dir.\\a.dat", kDot},            {"dir \\a.dat", kDot},              {"a.dat.", kDot},
      {"a.dat ", kDot},                 {".", kDot},                        {"a\\.\\b", kDot},
      {"...\\x", kDot},
      {"aux", kDevice},                 {"AUX.dat", kDevice},               {"aux.zip", kDevice},
      {"Data\\com1.txt", kDevice},      {"Data/COM9.dat", kDevice},         {"LPT1", kDevice},
      {"lpt9.x", kDevice},              {"con .cfg", kDevice},              {"Con  .cfg", kDevice},
      {"nul.tar.gz", kDevice},          {"prn.cfg", kDevice},               {"aux\\x.dat", kDevice},
      {"Data/Nul/x.dat", kDevice},
      {"Online\\trust.root", kTrust},   {"Online\\trust.dat", kTrust},      {"online\\TRUST.DAT", kTrust},
      {"ONLINE/trust.dat.new", kTrust}, {"Online\\trust.root.new", kTrust}, {"Online\\TRUST~1.DAT", kTrust},
      {"Online\\\\trust.dat", kTrust},  {"Online\\trust.dat\\x", kTrust},
      // Every byte of "\" separates: in 932 "表aux.dat" is read as "aux.dat"
      // too, which no code page can make a worse reading of.
      {"\x95\\aux.dat", kDevice},       {"\x95\\..\\x", kOutside},
  };
  for (const Case& c : cases) ExpectJudged(c);
}

TEST(ClientPathRule, TrustStateIsRecognisedAsWindowsReadsThePath) {
  for (const char* path : {"Online\\trust.dat", "\\Online\\trust.root", ".\\Online\\trust.dat", "Online.\\trust.dat",
                           "Online\\.\\TRUST~2.ROO", "online/Trust.dat.new"})
    EXPECT_TRUE(clientpath::IsTrustStatePath(path)) << path;
  for (const char* path : {"Online\\a.dat", "Online", "Online\\", "Data\\Online\\trust.dat", "trust.dat", "Online\\trust.",
                           "Online\\trustee.dat"})
    EXPECT_FALSE(clientpath::IsTrustStatePath(path)) << path;
}

// A row is judged by the paths it writes: its file and its archive below
// its folder, each as one path.
TEST(ClientPathRule, RowsAreJudgedByTheWholePathsTheyWrite) {
  struct Row {
    const char* folder;
    const char* file;
    const char* archive;
    const char* reason;
  } rows[] = {
      {"\\", "a.dat", "a.dat.v2.zip", nullptr},
      {"\\Online\\Data\\", "map.dat", "map.dat.v2.zip", nullptr},
      {"\\", "a.dat", "aux.zip", kDevice},
      {"\\Data\\", "com1.dat", "com1.dat.v2.zip", kDevice},
      {"\\Online\\", "trust.dat", "trust.dat.v2.zip", kTrust},
      {"\\Online\\", "a.dat", "trust.dat.zip", kTrust},  // the archive is written there in the work folder
      {"\\au", "x.dat", "x.zip", kDevice},                 // a folder column without its closing "\"
      {"\\..\\", "a.dat", "a.zip", kOutside},
      {"\\Online\\..\\..\\", "a.dat", "a.zip", kOutside},
      {"Online\\", "a.dat", "a.zip", "folder column"},
      {"", "a.dat", "a.zip", "folder column"},
      {"\\", "", "a.zip", "names no file"},
      {"\\", "a.dat", "", "names no file or no archive"},
  };
  for (const Row& r : rows) {
    const char* why = patchpath::RowRefusal(r.folder, r.file, r.archive);
    const std::string label = std::string(r.folder) + " | " + r.file + " | " + r.archive;
    if (!r.reason) {
      EXPECT_EQ(why, nullptr) << label << ": " << why;
      continue;
    }
    ASSERT_NE(why, nullptr) << label;
    EXPECT_NE(std::string(why).find(r.reason), std::string::npos) << label << ": " << why;
  }
}

}  // namespace
