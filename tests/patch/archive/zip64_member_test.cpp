// A member whose sizes are in ZIP64 fields, made small by hand (its 32-bit
// size field says 0xFFFFFFFF, its ZIP64 extra field the real size): the
// extraction unpacks it on every build, and refuses it as minizip refuses
// any member when its CRC or its size is wrong. The whole path with a real
// 4 GiB member is the ctest patchset.zip64-roundtrip.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>

#include "test_support.h"

namespace {

using namespace testing_patch;

void Put(std::string* out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>(v >> (8 * i)));
}

std::string RawDeflate(const std::string& data) {
  z_stream s{};
  deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&s, data.size()), '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// One deflated member `name`, its sizes in ZIP64 fields: `size` and `crc`
// as the headers give them.
std::string Zip64Archive(const std::string& name, const std::string& deflated, std::uint64_t size,
                         std::uint32_t crc) {
  std::string local, central, end;
  Put(&local, 0x04034b50, 4);
  Put(&local, 45, 2), Put(&local, 0, 2), Put(&local, Z_DEFLATED, 2), Put(&local, 0, 4);
  Put(&local, crc, 4), Put(&local, deflated.size(), 4), Put(&local, 0xFFFFFFFF, 4);
  Put(&local, name.size(), 2), Put(&local, 20, 2);
  local += name;
  Put(&local, 1, 2), Put(&local, 16, 2), Put(&local, size, 8), Put(&local, deflated.size(), 8);
  local += deflated;
  Put(&central, 0x02014b50, 4);
  Put(&central, 45, 2), Put(&central, 45, 2), Put(&central, 0, 2), Put(&central, Z_DEFLATED, 2), Put(&central, 0, 4);
  Put(&central, crc, 4), Put(&central, deflated.size(), 4), Put(&central, 0xFFFFFFFF, 4);
  Put(&central, name.size(), 2), Put(&central, 12, 2), Put(&central, 0, 2);
  Put(&central, 0, 2), Put(&central, 0, 2), Put(&central, 0, 4), Put(&central, 0, 4);
  central += name;
  Put(&central, 1, 2), Put(&central, 8, 2), Put(&central, size, 8);
  Put(&end, 0x06054b50, 4);
  Put(&end, 0, 2), Put(&end, 0, 2), Put(&end, 1, 2), Put(&end, 1, 2);
  Put(&end, central.size(), 4), Put(&end, local.size(), 4), Put(&end, 0, 2);
  return local + central + end;
}

class Zip64MemberTest : public EngineFixture {};

TEST_F(Zip64MemberTest, UnpackedWhenRightAndRefusedWhenItsCrcOrSizeIsWrong) {
  const std::string data = RandomBytes(100000, 5) + std::string(50000, 'z');
  const std::string deflated = RawDeflate(data);
  const auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                                                    static_cast<uInt>(data.size())));
  struct Case {
    const char* label;
    std::uint64_t size;
    std::uint32_t crc;
    int result;
  } cases[] = {
      {"right", data.size(), crc, 0},
      {"wrong CRC", data.size(), crc ^ 1, -105},
      {"size too small", data.size() - 1, crc, -105},
  };
  for (const Case& c : cases) {
    WriteFile(NativeTemp() / "big.dat.zip", Zip64Archive("big.dat", deflated, c.size, c.crc));
    EXPECT_EQ(engine_.ExtractArchive(Temp("big.dat.zip"), Temp(), false, nullptr), c.result) << c.label;
    if (c.result == 0) EXPECT_TRUE(ReadFile(NativeTemp() / "big.dat") == data) << c.label;
    if (c.result != 0) EXPECT_FALSE(fs::exists(NativeTemp() / "big.dat")) << c.label;
    fs::remove(NativeTemp() / "big.dat");
  }
}

}  // namespace
