#include <gtest/gtest.h>

#include "app/local_files.h"
#include "scratch_folder.h"

namespace {
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}
std::string Words(std::initializer_list<std::uint32_t> words) {
  std::string s;
  for (std::uint32_t w : words)
    for (int i = 0; i < 4; ++i) s += static_cast<char>(w >> (8 * i));
  return s;
}
}  // namespace

TEST(LocalVersionFile, HoldsTheComplementOfTheVersion) {
  ScratchFolder dir;
  std::string path = (dir / "Online/vsn.dat").string();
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
    std::uint32_t v = 0;
    ASSERT_TRUE(app::ReadLocalVersionFile(path, v));
    EXPECT_EQ(v, c.version);
    ASSERT_TRUE(app::WriteLocalVersionFile(path, c.version));
    EXPECT_EQ(dir.Read("Online/vsn.dat"), c.bytes);
  }
  dir.Write("Online/vsn.dat", Bytes({0xA6, 0xD0}));
  std::uint32_t v = 0;
  EXPECT_FALSE(app::ReadLocalVersionFile(path, v));
  EXPECT_FALSE(app::ReadLocalVersionFile((dir / "Online/none.dat").string(), v));
}

TEST(ServiceFile, ReadsLongAndShortFormsAndRejectsTheRest) {
  ScratchFolder dir;
  std::string path = (dir / "Online/ntn.con").string();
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
    app::ServiceFileValues v{-1, -1, -1};
    EXPECT_EQ(app::ReadServiceFile(path, v), c.ok) << c.bytes.size();
    if (!c.ok) continue;
    EXPECT_EQ(v.server_group, c.v.server_group);
    EXPECT_EQ(v.nation, c.v.nation);
    EXPECT_EQ(v.service_type, c.v.service_type);
  }
}

TEST(ServiceFile, RewriteTurnsTheShortFormIntoTheLongOne) {
  ScratchFolder dir;
  dir.Write("Online/ntn.con", Words({1000, 82, 1001}));
  app::ServiceFileValues read;
  ASSERT_TRUE(app::ReadServiceFile((dir / "Online/ntn.con").string(), read));
  app::SelectedService service;
  service.server_group = read.server_group;
  service.nation = read.nation;
  service.service_type = read.service_type;
  EXPECT_EQ(app::RewriteServiceFile(service, dir.InstallFolder(), false), 1);
  EXPECT_EQ(dir.Read("Online/ntn.con"), Words({1001, 0, 82, 1001}));
  EXPECT_EQ(service.service_file_tag, 1001);
}

TEST(ServiceFile, NeverRewrittenWhileAdminOptionsAreActive) {
  ScratchFolder dir;
  dir.Write("Online/ntn.con", Words({1000, 82, 1001}));
  app::SelectedService service;
  service.nation = 81;
  EXPECT_EQ(app::RewriteServiceFile(service, dir.InstallFolder(), true), 0);
  EXPECT_EQ(dir.Read("Online/ntn.con"), Words({1000, 82, 1001}));
}

TEST(ServiceFile, AFolderThatCannotBeWrittenIsSkipped) {
  ScratchFolder dir;
  std::filesystem::remove_all(dir / "Online");
  app::SelectedService service;
  EXPECT_EQ(app::RewriteServiceFile(service, dir.InstallFolder(), false), 0);
}
