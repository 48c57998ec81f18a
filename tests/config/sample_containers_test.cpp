// The shipped sample containers, as the native build makes them.
#include <gtest/gtest.h>

#include "config/service_list.h"
#include "deployment.h"
#include "platform/message_box_recorder.h"
#include "test_support.h"
#include "config/settings_store.h"

namespace {

// boxes_ stands before store_, so it is built first and destroyed last and is there for the whole
// life of the store.
class SampleContainers : public test_support::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    // The text table is read out of the container in the GTS slot, so that container has to be
    // open before LoadOnlineText.
    ASSERT_EQ(store_.LoadScriptFile(SettingsStore::kGtsSlot, TOLMARK_SAMPLES_DIR "/System.gts", 0), 1);
    ASSERT_EQ(store_.LoadScriptFile(SettingsStore::kGcsSlot, TOLMARK_SAMPLES_DIR "/System.gcs", deployment::kGcsKey), 1);
    ASSERT_EQ(store_.LoadOnlineText(0, SettingsStore::kGtsSlot, "ErrorText_Eng.dat", "EET", 0), 1);
  }
  platform::MessageBoxRecorder boxes_;
  SettingsStore store_;
};

TEST_F(SampleContainers, HoldEveryErrorKeyTheLauncherUses) {
  for (const char* key : {"ET_FAIL_TO_LOAD_NTN", "ET_FAIL_TO_LOAD_SYSTEM_GCS", "ET_FAIL_TO_SET_SETTINGS",
                          "ET_FAIL_TO_READ_VERSION", "ET_FAIL_TO_LOAD_RUNTEXT", "ET_UNKNOWN_INDEX"}) {
    // Asks HasText and not FormatTextMessage, which would hide a missing key behind its "Unknown
    // error." text.
    EXPECT_EQ(store_.GetOnlineText(0)->HasText(key), 1) << key;
  }
}

TEST_F(SampleContainers, EveryServiceHasItsSettingsAndRunTexts) {
  struct Service {
    int group, nation, type;
    const char* language;
  } services[] = {{0, 82, 1001, "Korean"}, {0, 82, 101, "Korean"},   {0, 82, 103, "Korean"},
                  {0, 81, 1001, "English"}, {1, 852, 1001, "English"}, {1, 852, 101, "English"},
                  {1, 886, 1001, "English"}, {1, 886, 103, "English"}};
  for (const Service& s : services) {
    // Names the failing service as one number: nation 82 with type 1001 shows as 821001.
    SCOPED_TRACE(s.nation * 10000 + s.type);
    ASSERT_EQ(store_.SelectSettings(s.group, s.nation, s.type), 1);
    EXPECT_STREQ(store_.ServiceLanguageName(), s.language);
    EXPECT_STREQ(store_.VSIP(), "127.0.0.1");
    EXPECT_STREQ(store_.SVSIP(), "127.0.0.1");
    std::string run = std::string(store_.ServiceLanguageName()) + "\\Run.dat";
    ASSERT_EQ(store_.LoadOnlineText(SettingsStore::kRunTextSlot, SettingsStore::kGtsSlot, run.c_str(), "RT",
                                    store_.CodePage()),
              1);
    // Fetched after each load, since every pass fills the same slot again with the table of its
    // own language.
    OnlineText* texts = store_.GetOnlineText(SettingsStore::kRunTextSlot);
    // Builds the eight-digit key: 3 gives "103", then "03", then "00000003"; 74 gives "00000074".
    // Adding 100 keeps the leading zero of one-digit numbers.
    for (int n = 3; n <= 74; ++n) EXPECT_EQ(texts->HasText(("000000" + std::to_string(100 + n).substr(1)).c_str()), 1) << n;
  }
  // The Korean texts are multibyte text of code page 949: "버전 %.4f".
  ASSERT_EQ(store_.SelectSettings(0, 82, 1001), 1);
  EXPECT_EQ(store_.CodePage(), 949u);
  ASSERT_EQ(store_.LoadOnlineText(SettingsStore::kRunTextSlot, SettingsStore::kGtsSlot, "Korean\\Run.dat", "RT", 949), 1);
  EXPECT_STREQ(store_.GetOnlineText(SettingsStore::kRunTextSlot)->GetTextByNumber(48), "\xB9\xF6\xC0\xFC %.4f");
  // Covers the loop above as well: a settings column that is missing shows a box while
  // SelectSettings still returns 1, so the results alone would not reveal it.
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// Group 1 and nation 852 have two rows, type 1001 before type 101, and the list must keep that
// order.
TEST_F(SampleContainers, RegionServicesAreListedInFileOrder) {
  ServiceList list;
  ASSERT_EQ(list.BuildServiceList("SettingList.dat", store_, 1, 852), 1);
  ASSERT_EQ(list.GetServiceList().size(), 2u);
  EXPECT_STREQ(list.GetServiceList()[0].title, "Hong Kong");
  EXPECT_EQ(list.GetServiceList()[1].type, 101);
}

}  // namespace
