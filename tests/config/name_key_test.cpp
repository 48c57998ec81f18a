#include <gtest/gtest.h>

#include "config/name_key.h"

TEST(NameKey, KnownValuesWithSeedZero) {
  EXPECT_EQ(NameKey("abc", 0), 0x0065280064006200ull);
  EXPECT_EQ(NameKey("", 0), 0u);
  EXPECT_EQ(NameKey(nullptr, 0), 0u);
}

TEST(NameKey, EveryByteAndItsPlaceCount) {
  // Names that differ in one byte, in length or in order give other keys,
  // also across the four-byte groups and the tail.
  const char* names[] = {"a", "b", "ab", "ba", "abcd", "abce", "abcde", "abcdf", "SettingList.dat",
                         "settinglist.dat", "Run.dat", "English\\Run.dat"};
  for (const char* x : names) {
    for (const char* y : names) {
      if (x != y) {
        EXPECT_NE(NameKey(x, 0x6458BC17), NameKey(y, 0x6458BC17)) << x << " / " << y;
      }
    }
  }
}

TEST(NameKey, SeedChangesTheKey) {
  EXPECT_NE(NameKey("Text", 1), NameKey("Text", 2));
  EXPECT_EQ(NameKey("Text", 77), NameKey("Text", 4, 77));
}

TEST(NameKey, HighBytesAreUnsigned) {
  // Bytes of CP949 text are above 0x7F; they must not sign-extend.
  const char name[] = "\xB1\xBC";
  std::uint64_t k = NameKey(name, 0);
  // t = 2: H = 2 + 2*0xB1, L = (1 << 16) + 0xBC * 0x10001; both rotated by 8.
  std::uint32_t hi = 2 + 2 * 0xB1, lo = (1u << 16) + 0xBCu * 0x10001u;
  hi = (hi << 8) | (hi >> 24);
  lo = (lo << 8) | (lo >> 24);
  EXPECT_EQ(k, (std::uint64_t{hi} << 32) | lo);
}
