/*
 * Checks the two small binary files in the Online folder by writing them with the app's functions
 * and reading them with SettingsStore. Expected contents are spelled out as raw little-endian
 * bytes, so the format itself is pinned and not just the agreement of writer and reader. The
 * version file is a single word; the service file starts with a tag that tells its long form from
 * its short one.
 */
#include <gtest/gtest.h>

#include "app/local_files.h"
#include "config/settings_store.h"
#include "scratch_folder.h"

namespace {
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}
// Shifts out the low byte first, so the result does not depend on the host's byte order: 1001
// becomes E9 03 00 00.
std::string Words(std::initializer_list<std::uint32_t> words) {
  std::string s;
  for (std::uint32_t w : words)
    for (int i = 0; i < 4; ++i) s += static_cast<char>(w >> (8 * i));
  return s;
}
}  // namespace

// The files are written here and read back by the settings store, the
// reader the launcher's startup uses.
TEST(LocalVersionFile, HoldsTheComplementOfTheVersion) {
  ScratchFolder dir;
  std::string path = (dir / "Online/vsn.dat").string();
  // For example 12121 is 0x00002F59; its complement 0xFFFFD0A6, stored low byte first, is A6 D0 FF
  // FF.
  const struct {
    std::string bytes;
    std::uint32_t version;
  } cases[] = {
      {Bytes({0xA6, 0xD0, 0xFF, 0xFF}), 12121},
      {Bytes({0xFE, 0xFF, 0xFF, 0xFF}), 1},
      {Bytes({0xBF, 0x1D, 0xFE, 0xFF}), 123456},
  };
  for (const auto& c : cases) {
    dir.Write("Online/vsn.dat", c.bytes);
    SettingsStore store;
    ASSERT_EQ(store.ReadVersionFile(path.c_str()), 1);
    EXPECT_EQ(store.ClientVersion(), c.version);
    ASSERT_TRUE(app::WriteLocalVersionFile(path, c.version));
    EXPECT_EQ(dir.Read("Online/vsn.dat"), c.bytes);
  }
  // Two bytes are not a whole word, so the read reports 0, as it does for a file that does not
  // exist.
  dir.Write("Online/vsn.dat", Bytes({0xA6, 0xD0}));
  SettingsStore store;
  EXPECT_EQ(store.ReadVersionFile(path.c_str()), 0);
  EXPECT_EQ(store.ReadVersionFile((dir / "Online/none.dat").string().c_str()), 0);
}

TEST(ServiceFile, ReadsLongAndShortFormsAndRejectsTheRest) {
  ScratchFolder dir;
  std::string path = (dir / "Online/ntn.con").string();
  // Tag 1001 is followed by group, nation and type; tag 1000 has no group, which then reads as 0.
  // The refused files have an unknown tag, a long form one word short, and no bytes.
  const struct {
    std::string bytes;
    bool ok;
    app::ServiceFileValues v;
  } cases[] = {
      {Words({1001, 2, 82, 101}), true, {2, 82, 101}},
      {Words({1000, 82, 1001}), true, {0, 82, 1001}},
      {Words({1000, 5, 2}), true, {0, 5, 2}},
      {Words({999, 82, 1001}), false, {}},
      {Words({1001, 2, 82}), false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    dir.Write("Online/ntn.con", c.bytes);
    SettingsStore store;
    // -1 occurs in none of the files, so it shows whether a value was set. The short form must
    // overwrite the group with 0, and a refused file must leave the nation at -1.
    store.SetService(-1, -1, -1);
    EXPECT_EQ(store.ReadNationFile(path.c_str()), c.ok ? 1 : 0) << c.bytes.size();
    if (!c.ok) {
      EXPECT_EQ(store.Nation(), -1) << "a rejected file leaves the values as they were";
      continue;
    }
    EXPECT_EQ(store.Group(), c.v.server_group);
    EXPECT_EQ(store.Nation(), c.v.nation);
    EXPECT_EQ(store.Type(), c.v.service_type);
  }
}

TEST(ServiceFile, RewriteTurnsTheShortFormIntoTheLongOne) {
  ScratchFolder dir;
  dir.Write("Online/ntn.con", Words({1000, 82, 1001}));
  SettingsStore store;
  ASSERT_EQ(store.ReadNationFile((dir / "Online/ntn.con").string().c_str()), 1);
  app::SelectedService service;
  service.server_group = store.Group();
  service.nation = store.Nation();
  service.service_type = store.Type();
  EXPECT_EQ(app::RewriteServiceFile(service, dir.InstallFolder(), false), 1);
  // The first 1001 is the long form's tag and the last is the service type carried over; the 0
  // between them is the group the short form lacks.
  EXPECT_EQ(dir.Read("Online/ntn.con"), Words({1001, 0, 82, 1001}));
  // The call also leaves the long form's tag in the caller's struct, in step with what is now on
  // disk.
  EXPECT_EQ(service.service_file_tag, 1001);
  ASSERT_EQ(store.ReadNationFile((dir / "Online/ntn.con").string().c_str()), 1);
  EXPECT_EQ(store.Nation(), 82);
  EXPECT_EQ(store.Type(), 1001);
}

TEST(ServiceFile, NeverRewrittenWhileAdminOptionsAreActive) {
  ScratchFolder dir;
  dir.Write("Online/ntn.con", Words({1000, 82, 1001}));
  app::SelectedService service;
  // Differs from the 82 in the file, so a rewrite that went ahead would change the bytes compared
  // below.
  service.nation = 81;
  EXPECT_EQ(app::RewriteServiceFile(service, dir.InstallFolder(), true), 0);
  EXPECT_EQ(dir.Read("Online/ntn.con"), Words({1000, 82, 1001}));
}

TEST(ServiceFile, AFolderThatCannotBeWrittenIsSkipped) {
  ScratchFolder dir;
  // ScratchFolder creates Online itself; without it the file cannot be created, and the call must
  // report 0.
  std::filesystem::remove_all(dir / "Online");
  app::SelectedService service;
  EXPECT_EQ(app::RewriteServiceFile(service, dir.InstallFolder(), false), 0);
}
