/*
 * Tests the option record in two layers: first the encoded record as bytes in memory, then the
 * finished file as a settings store reads it from the scratch folder. The store tests select a row
 * first, so that there are known values to override, then write a record made for one level code
 * and call CheckOptionFile with the same code or another one. The getters afterwards show which
 * values the record replaced and which came through from the row.
 */
#include <gtest/gtest.h>

#include "config/option_file.h"
#include "store_fixture.h"

namespace {

using test_support::StoreTest;

class OptionFileTest : public StoreTest {
 protected:
  // The path is the same on each call, so a later record takes the place of an earlier one. A
  // failed ASSERT here leaves only this helper; the calling test goes on.
  void WriteOptions(const option_file::Record& record, std::uint32_t code) {
    std::string bytes;
    ASSERT_TRUE(option_file::BuildFile(record, code, bytes));
    Put("windows/msdisk63.cls", bytes);
  }
  // Gives the store a row and the local version 40, so that a refused file can be told from an
  // accepted one by both address and version.
  void SelectKorea() {
    OpenContainers();
    ASSERT_EQ(store_.SelectSettings(0, 82, 1001), 1);
    store_.SetClientVersion(40);
  }
};

TEST(OptionRecord, RoundTripsAndRefusesBrokenRecords) {
  option_file::Record r;
  r.has_server = true;
  r.server = "10.9.9.9";
  r.has_texts = true;
  r.texts[2] = "third";
  r.has_service = true;
  r.nation = 886;
  r.cl_bits = 0x12;
  std::string bytes;
  ASSERT_TRUE(option_file::EncodeRecord(r, bytes));
  option_file::Record back;
  ASSERT_TRUE(option_file::DecodeRecord(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), back));
  EXPECT_EQ(back.server, "10.9.9.9");
  EXPECT_EQ(back.texts[2], "third");
  EXPECT_EQ(back.nation, 886);
  EXPECT_EQ(back.cl_bits, 0x12u);
  // Cuts at every length from 0 to one byte short of the whole: a prefix must never pass as a
  // shorter record.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_FALSE(option_file::DecodeRecord(reinterpret_cast<const unsigned char*>(bytes.data()), cut, back)) << cut;
  }
  r.texts[0] = std::string(256, 'x');
  EXPECT_FALSE(option_file::EncodeRecord(r, bytes));
  // A word of 1 is followed by the length 0x7FFFFFFF and nothing else, so the decoder has to hold
  // the length against the bytes that are left. The explicit counts of 4 keep the zero bytes in
  // the string.
  std::string huge_length = std::string("\x01\0\0\0", 4) + std::string("\xFF\xFF\xFF\x7F", 4);
  EXPECT_FALSE(option_file::DecodeRecord(reinterpret_cast<const unsigned char*>(huge_length.data()),
                                         huge_length.size(), back));
}

TEST_F(OptionFileTest, AcceptedOnlyForTheLevelItWasMadeFor) {
  SelectKorea();
  option_file::Record r;
  r.has_server = true;
  r.server = "192.0.2.7";
  r.client_version = 77;
  WriteOptions(r, deployment::kAdministratorCode);
  EXPECT_EQ(store_.CheckOptionFile(deployment::kDeveloperCode), 0);
  EXPECT_STREQ(store_.VSIP(), "10.0.0.1");
  EXPECT_EQ(store_.ClientVersion(), 40u);
  EXPECT_EQ(store_.CheckOptionFile(deployment::kAdministratorCode), 1);
  EXPECT_STREQ(store_.VSIP(), "192.0.2.7");
  EXPECT_EQ(store_.ClientVersion(), 77u);
  // An earlier acceptance does not carry over: the same file is still refused for a code it was
  // not made for.
  EXPECT_EQ(store_.CheckOptionFile(deployment::kServiceCode), 0);
}

TEST_F(OptionFileTest, ServiceOverrideNeedsTheDeveloperCode) {
  SelectKorea();
  option_file::Record r;
  r.has_service = true;
  r.group = 1;
  r.nation = 886;
  r.type = 1001;
  WriteOptions(r, deployment::kServiceCode);
  ASSERT_EQ(store_.CheckOptionFile(deployment::kServiceCode), 1);
  // Nation() is 0 although the row of nation 82 is selected: the arguments of SelectSettings are
  // not stored as the service.
  EXPECT_EQ(store_.Nation(), 0);
  EXPECT_STREQ(store_.ServiceTitle(), "Korea");
  EXPECT_EQ(store_.ClientVersion(), 40u);  // version 0 in the record keeps the local one
  WriteOptions(r, deployment::kDeveloperCode);
  ASSERT_EQ(store_.CheckOptionFile(deployment::kDeveloperCode), 1);
  EXPECT_EQ(store_.Group(), 1);
  EXPECT_EQ(store_.Nation(), 886);
  EXPECT_EQ(store_.Type(), 1001);
  EXPECT_STREQ(store_.ServiceTitle(), "Taiwan");
}

// The record asks for 0x12 and the row already has 0x40. With the service code the bit 0x10 is
// dropped, which gives 0x42; the developer code keeps it, which gives 0x52. The server bits join
// in the same way: 0x04 | 0x01 = 0x05.
TEST_F(OptionFileTest, DeveloperOnlyClSettingBit) {
  struct Case {
    std::uint32_t code;
    std::uint32_t expected;
  } cases[] = {{deployment::kServiceCode, 0x02 | 0x40}, {deployment::kDeveloperCode, 0x12 | 0x40}};
  for (const Case& c : cases) {
    MakeGcs(std::string(test_support::kSettingHead) + test_support::SettingRow("r", 0, 82, 1001, "K", "1", "I", 4, 0x40));
    SettingsStore fresh;
    ASSERT_EQ(fresh.LoadScriptFile(SettingsStore::kGcsSlot, gcs_.c_str(), deployment::kGcsKey), 1);
    ASSERT_EQ(fresh.SelectSettings(0, 82, 1001), 1);
    option_file::Record r;
    r.cl_bits = 0x12;
    r.sv_bits = 0x01;
    r.lc_setting = 9;
    WriteOptions(r, c.code);
    ASSERT_EQ(fresh.CheckOptionFile(c.code), 1);
    EXPECT_EQ(fresh.CLSetting(), c.expected);
    EXPECT_EQ(fresh.SVSetting(), 0x05u);
    EXPECT_EQ(fresh.LCSetting(), 9u);
  }
}

TEST_F(OptionFileTest, DamagedFilesChangeNothing) {
  SelectKorea();
  option_file::Record r;
  r.has_server = true;
  r.server = "192.0.2.7";
  std::string good;
  ASSERT_TRUE(option_file::BuildFile(r, deployment::kServiceCode, good));
  std::string bad_signature = good, zero_length = good, long_length = good, bad_data = good;
  bad_signature[0] ^= 1;
  // The four bytes at offset 12 hold the length. It becomes 0 here and 65535 below, more than the
  // file has; the ten-byte cut ends before this field.
  zero_length.replace(12, 4, std::string(4, '\0'));
  long_length.replace(12, 4, std::string("\xFF\xFF\x00\x00", 4));
  bad_data[good.size() - 1] ^= 0x55;
  for (const std::string& bytes : {bad_signature, zero_length, long_length, bad_data, good.substr(0, 10)}) {
    Put("windows/msdisk63.cls", bytes);
    EXPECT_EQ(store_.CheckOptionFile(deployment::kServiceCode), 0);
  }
  std::filesystem::remove(dir_ / "windows" / "msdisk63.cls");
  EXPECT_EQ(store_.CheckOptionFile(deployment::kServiceCode), 0);
  EXPECT_STREQ(store_.VSIP(), "10.0.0.1");
}

}  // namespace
