/*
 * Builds containers in memory, writes them to the scratch folder and opens them with a
 * ScriptController, which then gives out members as temporary files or as bytes in memory. A
 * controller is opened once, asked for members by name, and released or closed; counting the
 * temporary files shows that nothing stays behind. The later tests damage single bytes of a good
 * container to see whether the opening or only the member fails, and with which text. The last one
 * checks the codec by itself, without a container.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "config/container_format.h"
#include "config/name_key.h"
#include "config/script_codec.h"
#include "config/script_controller.h"
#include "deployment.h"
#include "test_support.h"

namespace {

using container::MemberSource;

// The seed is fixed, so each call with the same size returns the same bytes. SampleMembers can
// therefore be called once to build a container and again to compare with it.
std::string Binary(std::size_t n) {
  std::string s(n, '\0');
  std::uint32_t x = 12345;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    // Takes the top byte, because the low bits of such a generator repeat after a few steps and
    // would compress too well.
    c = static_cast<char>(x >> 24);
  }
  return s;
}

// One member for each kind the tests need: short text, a folder, 70000 bytes (more than 16 bits
// can count), an empty file, and the map that is also asked for with a trailing space.
std::vector<MemberSource> SampleMembers() {
  return {{"SettingList.dat", "settings table", 0, false},
          {"English", "", 0, true},
          {"English\\Run.dat", Binary(70000), 0, false},
          {"Empty.dat", "", 0, false},
          {"Online\\FieldMap\\pirate01.map", "map", 0, false}};
}

class ScriptControllerTest : public test_support::ScratchTest {
 protected:
  // Writes the same file name each time, so a second call replaces the container of the first.
  std::string Make(std::uint32_t method, std::uint32_t key, const std::vector<MemberSource>& members) {
    return Put("c.gts", test_support::Container(method, key, members));
  }
  // Returns the content or, on failure, the error text in a "<failed: ...>" frame, so that one
  // comparison can check either outcome. It works on controller_, which the test must have opened.
  std::string Extract(const char* name) {
    char path[260] = {};
    if (!controller_.GetFile(name, path)) return "<failed: " + std::string(controller_.GetErrorText()) + ">";
    return test_support::ReadFile(path);
  }
  ScriptController controller_;
};

TEST_F(ScriptControllerTest, ExtractsMembersByteForByteWithBothMethods) {
  for (std::uint32_t method : {container::kMethodLzo, container::kMethodZlib}) {
    // A new controller for each method, as an open one refuses a second InitScriptController.
    ScriptController c;
    std::string path = Make(method, 0x1234, SampleMembers());
    ASSERT_EQ(c.InitScriptController(path.c_str(), 0x1234, false), 1) << c.GetErrorText();
    for (const MemberSource& m : SampleMembers()) {
      if (m.folder) continue;
      char out[260] = {};
      ASSERT_EQ(c.GetFile(m.name.c_str(), out), 1) << c.GetErrorText();
      EXPECT_EQ(test_support::ReadFile(out), m.data) << m.name;
    }
    // The size counts unpacked bytes: it is that of English\Run.dat, whatever the method made of
    // it.
    EXPECT_EQ(c.LargestMember(), 70000u);
    c.CloseController();
    EXPECT_EQ(TempFileCount(), 0u);  // closing deletes what was extracted
  }
}

// The start reads its tables in memory: the same bytes and the same
// failures as an extraction, and no temporary file at all.
TEST_F(ScriptControllerTest, MembersReadInMemoryMatchTheirExtractionWithoutAFile) {
  for (std::uint32_t method : {container::kMethodLzo, container::kMethodZlib}) {
    ScriptController c;
    ASSERT_EQ(c.InitScriptController(Make(method, 0, SampleMembers()).c_str(), 0, true), 1);
    for (const MemberSource& m : SampleMembers()) {
      if (m.folder) continue;
      std::string bytes, shown;
      ASSERT_EQ(c.GetFileData(m.name.c_str(), &bytes, &shown), 1) << c.GetErrorText();
      EXPECT_EQ(bytes, m.data) << m.name;
      char out[260] = {};
      ASSERT_EQ(c.GetFile(m.name.c_str(), out), 1);
      EXPECT_EQ(shown, out);  // messages name the path an extraction uses
      // Deletes the extraction made for the comparison, so that the count of 0 below also speaks
      // for GetFileData.
      c.ReleaseFile(nullptr);
    }
    EXPECT_EQ(TempFileCount(), 0u);
    std::string bytes;
    EXPECT_EQ(c.GetFileData("Online\\FieldMap\\pirate01.map ", &bytes), 1);
    EXPECT_EQ(bytes, "map");
    EXPECT_EQ(c.GetFileData("English", &bytes), 0);
    // The text says GetFile although GetFileData was called: both report a failure in the same
    // words.
    EXPECT_STREQ(c.GetErrorText(), "Error [ GetFile:English ] - Cannot find this file in Script Controller!\n");
    EXPECT_EQ(TempFileCount(), 0u);
  }
}

// Both the plain name and the name with a folder are asked for in another case than the one they
// were stored in.
TEST_F(ScriptControllerTest, NamesAreFoundWithoutRegardToCase) {
  ASSERT_EQ(controller_.InitScriptController(Make(2, 0, SampleMembers()).c_str(), 0, true), 1);
  EXPECT_EQ(Extract("SETTINGLIST.DAT"), "settings table");
  EXPECT_EQ(Extract("english\\run.dat"), Binary(70000));
}

TEST_F(ScriptControllerTest, TemporaryFilesAreNamedByKeyAndReleased) {
  ASSERT_EQ(controller_.InitScriptController(Make(1, 0, SampleMembers()).c_str(), 0, true), 1);
  char first[260], second[260];
  ASSERT_EQ(controller_.GetFile("SettingList.dat", first), 1);
  ASSERT_EQ(controller_.GetFile("settinglist.dat", second), 1);
  EXPECT_STREQ(first, second);  // the same member rewrites the same file
  // The name is "nt", the low 32 bits of the member key as eight hex digits, and ".tmp". MemberKey
  // ignores case, so the lower-case name gives the key of "SettingList.dat" too.
  char expected[32];
  std::snprintf(expected, sizeof expected, "nt%08x.tmp",
                static_cast<unsigned>(container::MemberKey("settinglist.dat") & 0xFFFFFFFF));
  EXPECT_EQ(std::string(first), platform::TempFolder() + expected);
  EXPECT_EQ(TempFileCount(), 1u);
  controller_.ReleaseFile("SETTINGLIST.dat");
  EXPECT_EQ(TempFileCount(), 0u);
  // A path buffer too small for the path fails and leaves no file behind.
  char tiny[8];
  EXPECT_EQ(controller_.GetFile("SettingList.dat", tiny, sizeof tiny), 0);
  EXPECT_EQ(TempFileCount(), 0u);
}

TEST_F(ScriptControllerTest, PirateMapWithTrailingSpaceIsFoundButNotReleased) {
  ASSERT_EQ(controller_.InitScriptController(Make(2, 0, SampleMembers()).c_str(), 0, true), 1);
  EXPECT_EQ(Extract("Online\\FieldMap\\pirate01.map "), "map");
  // Releasing does not map the name with the space to the member as finding does, so the file
  // stays until ReleaseFile(nullptr) deletes everything extracted.
  controller_.ReleaseFile("Online\\FieldMap\\pirate01.map ");
  EXPECT_EQ(TempFileCount(), 1u);
  controller_.ReleaseFile(nullptr);
  EXPECT_EQ(TempFileCount(), 0u);
  // The form with the space is found only in this exact lower-case spelling; in capitals it fails,
  // although other names are found in any case.
  EXPECT_EQ(Extract("Online\\FieldMap\\PIRATE01.MAP "), "<failed: Error [ GetFile:Online\\FieldMap\\PIRATE01.MAP  ] - Cannot find this file in Script Controller!\n>");
}

TEST_F(ScriptControllerTest, FoldersAndUnknownNamesCannotBeExtracted) {
  ASSERT_EQ(controller_.InitScriptController(Make(2, 0, SampleMembers()).c_str(), 0, true), 1);
  EXPECT_EQ(Extract("English"), "<failed: Error [ GetFile:English ] - Cannot find this file in Script Controller!\n>");
  char out[260];
  EXPECT_EQ(controller_.GetFile(nullptr, out), 0);
  // Empty.dat exists and can be extracted, so it is the missing path buffer alone that fails here.
  EXPECT_EQ(controller_.GetFile("Empty.dat", nullptr), 0);
}

TEST_F(ScriptControllerTest, ChecksumOfAnotherKeyCannotBeDecoded) {
  // Made with key 7, the header then claims key 8: every member fails.
  std::string bytes = test_support::Container(2, 7, SampleMembers());
  std::string path = Put("k.gcs", bytes);
  container::Header h;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_EQ(container::ReadHeader(f, h), container::ReadResult::kOk);
  // ReadHeader leaves the file position right behind the header, whose last four bytes are the
  // key.
  long key_at = std::ftell(f) - 4;
  std::fclose(f);
  // The key is stored XORed with kKeyMask, so the patch has to be masked too; otherwise the
  // opening itself would fail with an invalid key.
  std::uint32_t stored = 8 ^ deployment::kKeyMask;
  std::memcpy(&bytes[static_cast<std::size_t>(key_at)], &stored, 4);
  path = Put("k.gcs", bytes);
  // Opening compares only the key in the header, which now fits. The checksum of a member depends
  // on the key as well, and that is what fails in the next step.
  ASSERT_EQ(controller_.InitScriptController(path.c_str(), 8, false), 1) << controller_.GetErrorText();
  EXPECT_EQ(Extract("SettingList.dat"), "<failed: Error [ GetFile:SettingList.dat ] - Cannot decode from Script Controller!\n>");
  EXPECT_EQ(TempFileCount(), 0u);
}

// Each case must give its own tail behind the same head with the path, and must leave the
// controller closed. One byte too many is reported as a size mismatch, one byte too few as an
// invalid file. The wrong key is tried on an undamaged container, so the key is its only fault.
TEST_F(ScriptControllerTest, OpeningFailuresNameTheirCause) {
  std::string good = test_support::Container(2, 5, SampleMembers());
  std::string truncated = good.substr(0, good.size() - 1);
  std::string bad_magic = good;
  bad_magic[0] ^= 1;
  std::string grown = good + "x";
  struct Case {
    const char* label;
    std::string bytes;
    std::uint32_t key;
    bool no_key;
    const char* tail;
  } cases[] = {
      {"bad magic", bad_magic, 5, false, "Script File is invalid!"},
      {"empty file", "", 5, true, "Script File is invalid!"},
      {"header only", good.substr(0, 20), 5, true, "Script File is invalid!"},
      {"wrong key", good, 6, false, "Script File Key Value is invalid!"},
      {"size mismatch", grown, 5, false, "Original and current file size are mismatched!"},
      {"truncated", truncated, 5, false, "Script File is invalid!"},
  };
  for (const Case& c : cases) {
    ScriptController controller;
    std::string path = Put("bad.gts", c.bytes);
    EXPECT_EQ(controller.InitScriptController(path.c_str(), c.key, c.no_key), 0) << c.label;
    EXPECT_EQ(std::string(controller.GetErrorText()), "Error [ InitScriptController:" + path + " ] - " + c.tail)
        << c.label;
    EXPECT_FALSE(controller.IsOpen()) << c.label;
  }
  ScriptController controller;
  // A file that does not exist has a text of its own, unlike an empty one, which is an invalid
  // script file.
  std::string missing = Path("missing.gts");
  EXPECT_EQ(controller.InitScriptController(missing.c_str(), 0, true), 0);
  EXPECT_EQ(std::string(controller.GetErrorText()),
            "Error [ InitScriptController:" + missing + " ] - Cannot find initialize file!");
}

TEST_F(ScriptControllerTest, NamesThatDifferOnlyInCaseCollide) {
  std::string path = Make(2, 0, {{"A.DAT", "1", 0, false}, {"a.dat", "2", 0, false}});
  EXPECT_EQ(controller_.InitScriptController(path.c_str(), 0, true), 0);
  // The text names the second member, the one that met a key already taken, and not the container.
  // The whole opening fails, not just that member.
  EXPECT_STREQ(controller_.GetErrorText(), "Error [ InitScriptController:a.dat ] - HashCode is already exist!\n");
}

TEST_F(ScriptControllerTest, OpenControllerRefusesASecondOpen) {
  std::string path = Make(2, 0, SampleMembers());
  ASSERT_EQ(controller_.InitScriptController(path.c_str(), 0, true), 1);
  EXPECT_EQ(controller_.InitScriptController(path.c_str(), 0, true), 0);
  // The refused call leaves the first container open.
  EXPECT_TRUE(controller_.IsOpen());
  EXPECT_EQ(controller_.InitScriptController(nullptr, 0, true), 0);
}

// Sizes in an entry come from the file: damaged ones must fail the member,
// not the process.
TEST_F(ScriptControllerTest, DamagedEntriesFailOnlyTheirMember) {
  std::vector<MemberSource> one = {{"m.dat", Binary(1000), 0, false}};
  std::string good = test_support::Container(1, 0, one);
  std::string path = Put("h.gts", good);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  container::Header h;
  ASSERT_EQ(container::ReadHeader(f, h), container::ReadResult::kOk);
  // The entry of the only member begins where the header ends.
  const std::size_t entry = static_cast<std::size_t>(std::ftell(f));
  std::fclose(f);
  // An entry has 8 bytes, the name, the packed size in 4 bytes, the original size in 8 and the
  // checksum in 4; the data begins 16 bytes after the start of the original size. The 5 is the
  // length of "m.dat", so another name needs another offset. Counted from the entry, the fields
  // are at 13, 17 and 33.
  const std::size_t compressed_at = entry + 8 + 5, original_at = compressed_at + 4, data_at = original_at + 16;
  struct Patch {
    const char* label;
    std::size_t at;
    std::uint64_t value;
    int width;
  } patches[] = {
      {"huge original size", original_at, 0x7FFFFFFFFFFFFFFFull, 8},
      {"original size too small", original_at, 10, 8},
      {"original size too large", original_at, 1001, 8},
      {"corrupt data", data_at + 3, 0xFF, 1},
  };
  for (const Patch& p : patches) {
    std::string bytes = good;
    // Copies the low bytes of the value, which come first on a little-endian machine: a width of 1
    // writes just 0xFF.
    std::memcpy(&bytes[p.at], &p.value, static_cast<std::size_t>(p.width));
    // Keep the checksum valid so that decompression itself is exercised.
    if (p.at >= data_at) {
      // The checksum covers the packed bytes, so their count is read from the entry. The size
      // patches leave these bytes alone and need no new checksum.
      std::uint32_t packed = 0;
      std::memcpy(&packed, &bytes[compressed_at], 4);
      std::uint32_t crc = script_codec::Checksum(1, 0, reinterpret_cast<const unsigned char*>(&bytes[data_at]), packed);
      std::memcpy(&bytes[original_at + 8], &crc, 4);
    }
    ScriptController c;
    std::string p2 = Put("h.gts", bytes);
    ASSERT_EQ(c.InitScriptController(p2.c_str(), 0, true), 1) << p.label;
    char out[260];
    EXPECT_EQ(c.GetFile("m.dat", out), 0) << p.label;
    EXPECT_STREQ(c.GetErrorText(), "Error [ GetFile:m.dat ] - Cannot decode from Script Controller!\n") << p.label;
  }
}

// The two libraries use the same numbers for different failures: -4 is lack of memory in zlib but
// an input overrun in LZO, and -2 is lack of memory only in LZO. Each needs its own mapping, and
// unknown codes end as kOtherError.
TEST(ScriptCodec, MapsLibraryErrors) {
  EXPECT_EQ(script_codec::MapZlibResult(0), script_codec::kOk);
  EXPECT_EQ(script_codec::MapZlibResult(-3), script_codec::kCorruptData);    // Z_DATA_ERROR
  EXPECT_EQ(script_codec::MapZlibResult(-4), script_codec::kNoMemory);       // Z_MEM_ERROR
  EXPECT_EQ(script_codec::MapZlibResult(-5), script_codec::kBufferTooSmall); // Z_BUF_ERROR
  EXPECT_EQ(script_codec::MapZlibResult(-2), script_codec::kInvalidArgument);
  EXPECT_EQ(script_codec::MapZlibResult(-6), script_codec::kOtherError);
  EXPECT_EQ(script_codec::MapLzoResult(-4), script_codec::kCorruptData);     // input overrun
  EXPECT_EQ(script_codec::MapLzoResult(-5), script_codec::kBufferTooSmall);  // output overrun
  EXPECT_EQ(script_codec::MapLzoResult(-2), script_codec::kNoMemory);
  EXPECT_EQ(script_codec::MapLzoResult(-10), script_codec::kInvalidArgument);
  EXPECT_EQ(script_codec::MapLzoResult(-99), script_codec::kOtherError);
  unsigned char in[4] = {1, 2, 3, 4}, out[4];
  // These four bytes are no packed data either, yet the result is the checksum mismatch: the
  // checksum is tested before anything is unpacked. Method 3 does not exist and is refused as an
  // argument.
  EXPECT_EQ(script_codec::Decode(2, 0, 0, in, 4, out, 4), script_codec::kChecksumMismatch);
  EXPECT_EQ(script_codec::Decode(3, 0, 0, in, 4, out, 4), script_codec::kInvalidArgument);
}

}  // namespace
