// The names the tool publishes: refused when the version list or the
// launcher cannot carry them, written in the players' code page otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "client_files.h"
#include "client_path.h"

namespace {

namespace fs = std::filesystem;
using patchset::ClientPath;
using patchset::CodePage;

TEST(ClientNames, RefusesWhatTheLauncherCannotCarry) {
  const std::string long_name(256, 'x');
  struct Case {
    const char* label;
    std::string name;
    unsigned code_page;
    const char* reason;  // a part of the message
  } cases[] = {
      {"semicolon", "patch;1.dat", 1252, "\";\" or \"#\""},
      {"hash", "notes#2.txt", 1252, "\";\" or \"#\""},
      {"tab", "a\tb.dat", 1252, "control character"},
      {"line feed", "a\nb.dat", 1252, "control character"},
      {"colon", "c:x.dat", 1252, "\":\""},
      {"backslash", "a\\b.dat", 1252, "\":\" or \"\\\""},
      {"question mark", "what?.dat", 1252, "Windows does not allow"},
      {"trailing dot", "dir./a.dat", 1252, "ends with \".\""},
      {"not UTF-8", "bad\xFF.dat", 1252, "not UTF-8"},
      {"Korean in 1252", "\xED\x95\x9C.dat", 1252, "cannot be written in code page 1252"},
      {"Thai in 949", "\xE0\xB8\x81.dat", 949, "cannot be written in code page 949"},
      {"file name over 255 bytes", long_name, 1252, "too long"},
      {"version file elsewhere", "data/VSN.DAT", 1252, "version file"},
      {"version file at the top", "vsn.dat", 1252, "version file"},
      // In 932 the second byte of this character is "\".
      {"trail byte that is a backslash", "\xE8\xA1\xA8.dat", 932, "separator"},
      // What the launcher's path rule refuses: opening a device hangs it,
      // and its trust state is its own.
      {"device aux", "aux.dat", 1252, "names a Windows device"},
      {"device com1", "com1.txt", 1252, "names a Windows device"},
      {"device con", "CON.cfg", 1252, "names a Windows device"},
      {"device nul", "nul.ini", 1252, "names a Windows device"},
      {"device prn", "prn.cfg", 1252, "names a Windows device"},
      {"device lpt1", "lpt1", 1252, "names a Windows device"},
      {"device with a blank before the dot", "con .cfg", 1252, "names a Windows device"},
      {"device in a folder", "Data/Com9.pak", 1252, "names a Windows device"},
      {"device as a folder", "aux/map.dat", 949, "names a Windows device"},
      {"trailing blank", "dir /a.dat", 1252, "ends with \".\" or a blank"},
      {"trust state", "Online/trust.dat", 1252, "names the launcher's trust state"},
      {"trust root", "online/TRUST.ROOT", 1252, "names the launcher's trust state"},
      {"trust short name", "Online/TRUST~1.DAT", 1252, "names the launcher's trust state"},
  };
  for (const Case& c : cases) {
    ClientPath p;
    std::string error;
    EXPECT_FALSE(patchset::MakeClientPath(c.name, CodePage(c.code_page), &p, &error)) << c.label;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.label << ": " << error;
    EXPECT_NE(error.find(c.name.substr(0, 20)), std::string::npos) << c.label << " does not name the file: " << error;
  }
}

// A client folder holding the launcher's trust state (copied from a
// player's client, say) is refused with the file named; an earlier client's
// copy is left out, as its other unpublishable names are.
TEST(ClientNames, ClientFolderHoldingTheTrustStateIsRefused) {
  const fs::path dir = fs::temp_directory_path() / ("name-rules-" + std::to_string(std::random_device{}()));
  for (const char* rel : {"Data/map.dat", "Online/trust.dat"}) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel) << "x";
  }
  std::vector<patchset::ClientFile> files;
  std::string error;
  EXPECT_FALSE(patchset::CollectClientFiles(dir.string(), CodePage(1252), true, &files, &error));
  EXPECT_NE(error.find("\"Online/trust.dat\""), std::string::npos) << error;
  EXPECT_NE(error.find("trust state"), std::string::npos) << error;
  ASSERT_TRUE(patchset::CollectClientFiles(dir.string(), CodePage(1252), false, &files, &error)) << error;
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path.utf8, "Data/map.dat");
  fs::remove_all(dir);
}

TEST(ClientNames, WritesNamesInTheCodePage) {
  ClientPath p;
  std::string error;
  // "한글.dat" in a Korean folder: code page 949 bytes, "\" separated.
  ASSERT_TRUE(patchset::MakeClientPath("\xEC\x9E\x90\xEB\xA3\x8C/\xED\x95\x9C\xEA\xB8\x80.dat", CodePage(949), &p,
                                       &error))
      << error;
  EXPECT_EQ(p.file, "\xC7\xD1\xB1\xDB.dat");
  EXPECT_EQ(p.folder, "\\\xC0\xDA\xB7\xE1\\");
  EXPECT_EQ(p.InstallPath(), "\xC0\xDA\xB7\xE1\\\xC7\xD1\xB1\xDB.dat");
  ASSERT_TRUE(patchset::MakeClientPath("Online/Caf\xC3\xA9.dat", CodePage(1252), &p, &error)) << error;
  EXPECT_EQ(p.folder, "\\Online\\");
  EXPECT_EQ(p.file, "Caf\xE9.dat");
  ASSERT_TRUE(patchset::MakeClientPath("Online/vsn.dat", CodePage(1252), &p, &error)) << error;
}

TEST(ClientNames, ComparesAsTheEngineAndAsWindows) {
  // The engine lowers ASCII letters only, and never a trail byte.
  CodePage korean(949);
  EXPECT_EQ(korean.EngineKey("\\Online\\A.DAT"), "\\online\\a.dat");
  EXPECT_EQ(korean.EngineKey("\x81\x41Z"), "\x81\x41z");
  EXPECT_EQ(CodePage(1252).EngineKey("\xC9T\xC9"), "\xC9t\xC9");
  // Windows folds more letters than the engine does.
  EXPECT_EQ(patchset::FoldName("\xC3\x89T\xC3\x89.DAT"), patchset::FoldName("\xC3\xA9t\xC3\xA9.dat"));
  EXPECT_EQ(patchset::FoldName("\xC5\xA0"), patchset::FoldName("\xC5\xA1"));              // Š š
  EXPECT_EQ(patchset::FoldName("\xD0\x96"), patchset::FoldName("\xD0\xB6"));              // Ж ж
  EXPECT_NE(patchset::FoldName("\xED\x95\x9C"), patchset::FoldName("\xEA\xB8\x80"));      // 한 글
}

TEST(ClientNames, ArchiveNamesAreAsciiAndNamedForTheirVersion) {
  EXPECT_EQ(patchset::ArchiveName("Map.DAT", 7, false), "map.dat.v7.zip");
  EXPECT_EQ(patchset::ArchiveName("old.dll", 8, true), "old.dll.v8.gone.zip");
  std::string korean = patchset::ArchiveName("\xED\x95\x9C.dat", 3, false);
  EXPECT_EQ(korean.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789._-"), std::string::npos) << korean;
  // Names that lose their differences keep apart.
  EXPECT_NE(patchset::ArchiveName("a b.dat", 1, false), patchset::ArchiveName("a_b.dat", 1, false));
  EXPECT_NE(patchset::ArchiveName("\xC3\xA9.dat", 1, false), patchset::ArchiveName("\xC3\xA8.dat", 1, false));
}

}  // namespace
