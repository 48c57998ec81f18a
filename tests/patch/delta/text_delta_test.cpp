// Deltas of small files held in memory (manifests, chunk indexes): they
// rebuild the new text from the old exactly, and nothing else builds the
// size asked for without saying so.
#include <gtest/gtest.h>

#include <string>

#include "patch/delta/text_delta.h"

namespace {

std::string Lines(int count, int changed_every) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += "chunks\tdata\\file" + std::to_string(i) + ".pak\t.chunks/" + std::to_string(i * 7919 % 100003) +
           (changed_every && i % changed_every == 0 ? "new" : "") + ".index\n";
  }
  return out;
}

TEST(TextDelta, RebuildsTheNewTextForWhatChanged) {
  const std::string before = Lines(2000, 0), after = Lines(2000, 500);
  std::string delta, built, why;
  ASSERT_TRUE(delta::MakeTextDelta(before, after, &delta));
  EXPECT_LT(delta.size(), 400u);  // four changed lines of 2000
  ASSERT_TRUE(delta::ApplyTextDelta(before, delta, after.size(), &built, &why)) << why;
  EXPECT_EQ(built, after);
  // From nothing it is only a compressed text, and still builds it.
  ASSERT_TRUE(delta::MakeTextDelta("", after, &delta));
  ASSERT_TRUE(delta::ApplyTextDelta("", delta, after.size(), &built, &why)) << why;
  EXPECT_EQ(built, after);
}

TEST(TextDelta, WhatCannotBuildTheTextIsRefused) {
  const std::string before = Lines(300, 0), after = Lines(300, 50);
  std::string delta;
  ASSERT_TRUE(delta::MakeTextDelta(before, after, &delta));
  struct Case {
    const char* what;
    std::string reference, delta;
    std::size_t size;
  };
  const Case cases[] = {
      {"another size asked", before, delta, after.size() + 1},
      {"not a frame", before, std::string(delta.size(), 'x'), after.size()},
      {"cut short", before, delta.substr(0, delta.size() / 2), after.size()},
      {"empty", before, std::string(), after.size()},
  };
  for (const Case& c : cases) {
    std::string built, why;
    EXPECT_FALSE(delta::ApplyTextDelta(c.reference, c.delta, c.size, &built, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
  // Another reference of the same size either fails or builds other bytes,
  // which the caller's digest check refuses.
  std::string other = before, built, why;
  for (char& c : other) c = c == '7' ? '8' : c;
  if (delta::ApplyTextDelta(other, delta, after.size(), &built, &why)) EXPECT_TRUE(built != after);
}

TEST(TextDelta, NamesCarryBothDigests) {
  crypto::Sha256Digest a{}, b{};
  a[0] = 0xab;
  b[31] = 0x01;
  EXPECT_EQ(delta::PairName(a, b), "ab" + std::string(62, '0') + "-" + std::string(62, '0') + "01.zst");
}

}  // namespace
