// The install folder as Windows (here Wine) really stores it, read back
// through the registry API.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/install_registry.h"

namespace {

struct StoredValue {
  bool found = false;
  DWORD type = 0;
  std::string data;
};

// A null or empty name reads the key's default value. found stays false both for a missing key and
// for a missing value.
StoredValue Query(HKEY root, const std::string& key, const char* name) {
  StoredValue v;
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return v;
  char buf[1024] = {};
  DWORD size = sizeof buf - 1;
  v.found = RegQueryValueExA(k, name, nullptr, &v.type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS;
  // The size of a stored string normally includes its closing zero, so the 16-character test path
  // comes back as 17 bytes. The loop below strips such zeros, or the comparisons would fail.
  v.data.assign(buf, size);
  while (!v.data.empty() && v.data.back() == '\0') v.data.pop_back();
  RegCloseKey(k);
  return v;
}

// Needed beside Query, which cannot tell a key without the value from no key at all.
bool KeyExists(HKEY root, const std::string& key) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

// A service folder name of its own, so that runs never meet; removed after.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps apart test runs that go on at the same time.
    folder_ = "RegTest" + std::to_string(GetCurrentProcessId());
    item_ = "InstallPathTest" + std::to_string(GetCurrentProcessId());
  }
  // Runs after a failed assertion too. The key under the current user belongs to this run and is
  // deleted whole; the machine key has a fixed name, so only this run's value is taken out of it.
  void TearDown() override {
    RegDeleteKeyA(HKEY_CURRENT_USER, (app::kServiceRegistryKey + folder_).c_str());
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, app::kJapanRegistryKey, 0, KEY_SET_VALUE, &k) == ERROR_SUCCESS) {
      RegDeleteValueA(k, item_.c_str());
      RegCloseKey(k);
    }
  }
  app::SelectedService Service(std::int32_t nation, const std::string& item) {
    app::SelectedService s;
    s.nation = nation;
    s.service_type = 1001;
    s.service_folder_name = folder_;
    s.install_path_item_name = item;
    return s;
  }
  std::string folder_, item_;
};

}  // namespace

TEST_F(RegistryTest, Nation81WritesUnderCurrentUserAndLocalMachine) {
  app::WriteInstallFolder("C:\\Games\\Tolmark", Service(81, item_), 0);
  StoredValue user = Query(HKEY_CURRENT_USER, app::kServiceRegistryKey + folder_, item_.c_str());
  ASSERT_TRUE(user.found);
  // The type is checked as well, since Query would return the same text for another string type.
  EXPECT_EQ(user.type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(user.data, "C:\\Games\\Tolmark");
  StoredValue machine = Query(HKEY_LOCAL_MACHINE, app::kJapanRegistryKey, item_.c_str());
  ASSERT_TRUE(machine.found);
  EXPECT_EQ(machine.data, "C:\\Games\\Tolmark");
}

TEST_F(RegistryTest, OtherNationsLeaveLocalMachineAlone) {
  app::WriteInstallFolder("C:\\Games\\Tolmark", Service(82, item_), 0);
  EXPECT_TRUE(Query(HKEY_CURRENT_USER, app::kServiceRegistryKey + folder_, item_.c_str()).found);
  // The item name is the same throughout the process, so this relies on TearDown having removed
  // the value that the nation 81 test wrote.
  EXPECT_FALSE(Query(HKEY_LOCAL_MACHINE, app::kJapanRegistryKey, item_.c_str()).found);
}

TEST_F(RegistryTest, EmptyItemNameWritesTheDefaultValueWithTheCurrentFolder) {
  // The folder is not passed in here: RecordInstallFolder uses the current one, which is why the
  // expected text is asked from Windows.
  ASSERT_EQ(app::RecordInstallFolder(Service(82, ""), 0), 1);
  char current[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof current, current);
  StoredValue def = Query(HKEY_CURRENT_USER, app::kServiceRegistryKey + folder_, nullptr);
  ASSERT_TRUE(def.found);
  EXPECT_EQ(def.data, current);
}

TEST_F(RegistryTest, KoreanKeyIsCreatedEvenWhenTheTypeWritesNoValue) {
  app::SelectedService s = Service(82, item_);
  s.service_type = 102;
  // Flag 8 asks for the Korean key, and type 102 has no value name there.
  app::WriteInstallFolder("C:\\Games\\Tolmark", s, 8);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, app::kKoreanRegistryKey));
  // Means something only together with the line above: the key is there, yet its default value was
  // never set.
  EXPECT_FALSE(Query(HKEY_CURRENT_USER, app::kKoreanRegistryKey, "").found);
  // TearDown does not cover this key, so the test removes it itself. The checks above are EXPECTs,
  // which do not return early, so this line is reached even when they fail.
  RegDeleteKeyA(HKEY_CURRENT_USER, app::kKoreanRegistryKey);
}
