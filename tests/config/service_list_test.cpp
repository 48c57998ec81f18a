/*
 * Builds the list of services for one group and nation from the settings table in a store's
 * container, then searches it by nation and type. The store only needs its containers open; no row
 * has to be selected. The tests separate a table that was read but has no fitting row, which
 * succeeds, from one that cannot be read, which fails and shows a box.
 */
#include <gtest/gtest.h>

#include "config/service_list.h"
#include "store_fixture.h"

namespace {

using test_support::StoreTest;

TEST_F(StoreTest, CollectsTheServicesOfTheGroupAndNation) {
  OpenContainers();
  ServiceList list;
  ASSERT_EQ(list.BuildServiceList("SettingList.dat", store_, 1, 852), 1);
  const auto& entries = list.GetServiceList();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_STREQ(entries[0].title, "Hong Kong");
  EXPECT_EQ(entries[0].type, 1001);
  EXPECT_STREQ(entries[1].title, "Hong Kong Test");
  EXPECT_STREQ(entries[2].server_address, "10.0.1.3");
  EXPECT_EQ(TempFileCount(), 0u);

  char address[128], item[128];
  ASSERT_EQ(list.FindService(852, 101, address, sizeof address, item, sizeof item), 1);
  EXPECT_STREQ(address, "10.0.1.2");  // the first of two matches
  EXPECT_STREQ(item, "TestPath");
  // The miss also empties the address that the search before left in the buffer, so a caller
  // cannot go on with an old one.
  EXPECT_EQ(list.FindService(852, 103, address, sizeof address, item, sizeof item), 0);
  EXPECT_STREQ(address, "");
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(StoreTest, ServiceListOfAnotherGroupIsEmptyButRead) {
  OpenContainers();
  ServiceList list;
  // The result tells whether the table was read, not whether a row fitted.
  ASSERT_EQ(list.BuildServiceList("SettingList.dat", store_, 2, 852), 1);
  EXPECT_TRUE(list.GetServiceList().empty());
}

TEST_F(StoreTest, ServiceTextsAreCutAtTheirLimits) {
  std::string long_title(80, 't'), long_address(200, 'a');
  MakeGcs(std::string(test_support::kSettingHead) +
          test_support::SettingRow("r", 0, 82, 1001, long_title.c_str(), long_address.c_str()));
  OpenContainers();
  ServiceList list;
  ASSERT_EQ(list.BuildServiceList("SettingList.dat", store_, 0, 82), 1);
  ASSERT_EQ(list.GetServiceList().size(), 1u);
  // Of 80 letters 47 remain, of 200 letters 127. Both texts must still end in a zero, since
  // std::string reads up to it.
  EXPECT_EQ(std::string(list.GetServiceList()[0].title), std::string(47, 't'));
  EXPECT_EQ(std::string(list.GetServiceList()[0].server_address), std::string(127, 'a'));
}

TEST_F(StoreTest, UnreadableServiceTableIsShown) {
  OpenContainers();
  ServiceList list;
  EXPECT_EQ(list.BuildServiceList("Nothing.dat", store_, 0, 82), 0);
  // The container is sound and the member can be unpacked; only its content is no Unicode table.
  // The failure thus comes from the parser, after the extraction.
  gcs_ = Put("System.gcs", test_support::Container(2, deployment::kGcsKey, {{"SettingList.dat", "plain"}}));
  SettingsStore other;
  ASSERT_EQ(other.LoadScriptFile(SettingsStore::kGcsSlot, gcs_.c_str(), deployment::kGcsKey), 1);
  EXPECT_EQ(list.BuildServiceList("SettingList.dat", other, 0, 82), 0);
  auto boxes = boxes_.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  // The parser was given the extracted file, so its text names the temporary path: "nt", the low
  // 32 bits of the member key in hex, and ".tmp". That file must be gone afterwards even though
  // parsing failed.
  EXPECT_EQ(boxes[1].text, "OCP2 Error [ " + std::string(platform::TempFolder()) +
                               "nt" + [] {
                                 char hex[9];
                                 std::snprintf(hex, sizeof hex, "%08x",
                                               static_cast<unsigned>(container::MemberKey("settinglist.dat")));
                                 return std::string(hex);
                               }() + ".tmp:Initialize ] - This File is not Based UNICODE!");
  EXPECT_EQ(boxes[1].caption, "OperationManager");
  EXPECT_EQ(TempFileCount(), 0u);
}

}  // namespace
