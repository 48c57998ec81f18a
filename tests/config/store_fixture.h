// A settings store over small containers made in the scratch folder.
#pragma once

#include "config/settings_store.h"
#include "deployment.h"
#include "platform/message_box_recorder.h"
#include "test_support.h"

namespace test_support {

inline const char kErrorTable[] =
    "#\tText\n$\tSTR\n"
    "ET_FAIL_TO_LOAD_NTN\tCannot read %s (code %d).\n"
    "ET_UNKNOWN_INDEX\tUnknown error.\n";

inline const char kRunTable[] =
    "#\tText\n$\tSTR\n"
    "00000048\tVer %.4f\n"
    "00000061\tUp to date.\n";

// The 26 names in the first row and the 26 types in the "$" row match by position. SettingRow
// writes its fields in this same order, so a column added here needs a type and a field there too.
inline const char kSettingHead[] =
    "#\tServerGroup\tServiceNation\tServiceType\tServiceLanguageName\tServiceCountryName\tServiceCorpName\t"
    "ServiceTitle\tLCSetting\tCLSetting\tSVSetting\tVSIP\tSVSIP\tFSIP\tRegDevelSubKey\tRegServiceCorpSubKey\t"
    "GTSFile\tGTSQM\tCodePage\tLanguageCode\tWesternNotation\tGTSLicenseText\tGTSCompanyText\tGTSRunText\t"
    "ReturnPageAddress\tRegItemNameInstallPath\n"
    "$\tINT\tINT\tINT\tSTR\tSTR\tSTR\tSTR\tHEX\tHEX\tHEX\tSTR\tSTR\tSTR\tSTR\tSTR\tSTR\tHEX\tINT\tINT\tINT\tSTR\t"
    "STR\tSTR\tSTR\tSTR\n";

// One settings row; the fields that the tests look at are parameters.
inline std::string SettingRow(const char* name, int group, int nation, int type, const char* title,
                              const char* vsip, const char* item = "InstallPath", int sv = 0, int cl = 0) {
  // snprintf cuts a longer row at 1023 characters, which would drop the closing line feed and join
  // the next row to it. Note that cl is written before sv, the reverse of the parameter order.
  char row[1024];
  std::snprintf(row, sizeof row,
                "%s\t%d\t%d\t%d\tEnglish\tCountry\tCorp\t%s\t1\t%x\t%x\t%s\t10.0.0.2\tfs\tDev\tCorpKey\tSystem.gts\t"
                "0x2A\t0\t1033\t1\tLicense\tCompany\tRun\thttp://back.example.com/\t%s\n",
                name, group, nation, type, title, cl, sv, vsip, item);
  return row;
}

// The rows hk_test and hk_again share group 1, nation 852 and type 101 and differ in title,
// address and install item, which gives a lookup by those three numbers two matches.
inline std::string DefaultSettings() {
  return std::string(kSettingHead) + SettingRow("kor", 0, 82, 1001, "Korea", "10.0.0.1") +
         SettingRow("kor_test", 0, 82, 101, "Korea Test", "10.0.0.3", "TestPath") +
         SettingRow("hk", 1, 852, 1001, "Hong Kong", "10.0.1.1") +
         SettingRow("hk_test", 1, 852, 101, "Hong Kong Test", "10.0.1.2", "TestPath") +
         SettingRow("tw", 1, 886, 1001, "Taiwan", "10.0.2.1") +
         SettingRow("hk_again", 1, 852, 101, "Hong Kong Again", "10.0.1.3", "AgainPath");
}

class StoreTest : public ScratchTest {
 protected:
  void SetUp() override {
    // The base makes the scratch folder that Put writes into, so it has to run first.
    ScratchTest::SetUp();
    gts_ = Put("System.gts", Container(1, 0,
                                       {{"ErrorText_Eng.dat", Utf16(kErrorTable)},
                                        {"English", "", 0, true},
                                        {"English\\Run.dat", Utf16(kRunTable)}}));
    MakeGcs(DefaultSettings());
  }
  // Put overwrites the file, so a test can swap the settings by calling this again before
  // OpenContainers.
  void MakeGcs(const std::string& settings) {
    gcs_ = Put("System.gcs", Container(2, deployment::kGcsKey, {{"SettingList.dat", Utf16(settings)}}));
  }
  // A failed ASSERT leaves only this method, not the test that called it.
  void OpenContainers() {
    ASSERT_EQ(store_.LoadScriptFile(SettingsStore::kGtsSlot, gts_.c_str(), 0), 1);
    ASSERT_EQ(store_.LoadScriptFile(SettingsStore::kGcsSlot, gcs_.c_str(), deployment::kGcsKey), 1);
  }

  // Declared before store_, so the recorder is built first and destroyed after the store.
  platform::MessageBoxRecorder boxes_;
  std::string gts_, gcs_;
  SettingsStore store_;
};

}  // namespace test_support
