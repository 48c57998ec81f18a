/*
 * Checks which registry entries are written for the install folder, without touching the real
 * registry. A RegistryRecorder in scope collects the writes, Describe turns each into one line of
 * text, and whole lists are compared, so a missing, extra or reordered write fails too.
 */
#include <gtest/gtest.h>

#include "app/install_registry.h"
#include "platform/current_folder.h"
#include "platform/registry_recorder.h"

namespace {

using platform::RegistryRoot;

app::SelectedService Service(std::int32_t nation, std::int32_t type, const std::string& item) {
  app::SelectedService s;
  s.nation = nation;
  s.service_type = type;
  s.service_folder_name = "Brelinvar";
  s.install_path_item_name = item;
  return s;
}

// A write without a value shows as "(key only)", which keeps it distinct from one that stores an
// empty string.
std::string Describe(const platform::RegistryWrite& w) {
  std::string root = w.root == RegistryRoot::kLocalMachine ? "HKLM\\" : "HKCU\\";
  return root + w.key + (w.has_value ? " [" + w.value_name + "]=" + w.data : " (key only)");
}

std::vector<std::string> Writes(const platform::RegistryRecorder& r) {
  std::vector<std::string> out;
  for (const auto& w : r.Writes()) out.push_back(Describe(w));
  return out;
}

}  // namespace

TEST(InstallRegistry, WritesTheKeysThatNationAndServiceFlagsAskFor) {
  const std::string dir = "C:\\Games\\Tolmark";
  const std::string user = "HKCU\\Software\\VANDU\\Tolmark\\Brelinvar [InstallPath]=" + dir;
  // Flag 8 adds the Korean key, where the type picks the value name and 102 gets none; flag 4
  // alone adds nothing. Nation 81 adds the machine key.
  const struct {
    std::int32_t nation, type;
    std::uint32_t sv_setting;
    std::vector<std::string> expected;
  } cases[] = {
      {82, 1001, 0, {user}},
      {81, 1001, 0, {user, "HKLM\\Software\\Helvorn\\brelinvar [InstallPath]=" + dir}},
      {82, 1001, 8, {user, "HKCU\\Software\\Vandu\\Tolmark\\Korean [InstallPath]=" + dir}},
      {82, 101, 8 | 4, {user, "HKCU\\Software\\Vandu\\Tolmark\\Korean [TestPath]=" + dir}},
      {82, 103, 8, {user, "HKCU\\Software\\Vandu\\Tolmark\\Korean [InQMPath]=" + dir}},
      {82, 102, 8, {user, "HKCU\\Software\\Vandu\\Tolmark\\Korean (key only)"}},
      {82, 1001, 4, {user}},
  };
  for (const auto& c : cases) {
    platform::RegistryRecorder registry;
    app::WriteInstallFolder(dir, Service(c.nation, c.type, "InstallPath"), c.sv_setting);
    EXPECT_EQ(Writes(registry), c.expected) << c.nation << "/" << c.type << "/" << c.sv_setting;
  }
}

TEST(InstallRegistry, EmptyItemNameWritesTheDefaultValueOfTheCurrentFolder) {
  platform::RegistryRecorder registry;
  EXPECT_EQ(app::RecordInstallFolder(Service(82, 1001, ""), 0), 1);
  ASSERT_EQ(registry.Writes().size(), 1u);
  const platform::RegistryWrite w = registry.Writes()[0];
  EXPECT_TRUE(w.has_value);
  EXPECT_EQ(w.value_name, "");
  EXPECT_EQ(w.data, platform::CurrentFolder());
  // Guards the comparison above, which would also pass if both folders were empty.
  EXPECT_FALSE(w.data.empty());
}
