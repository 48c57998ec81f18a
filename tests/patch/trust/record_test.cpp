// The signed version record: what the publisher's tool writes reads back
// only when enough distinct trusted keys signed exactly those bytes, and a
// record that is malformed in any field is refused, never half read.
#include <gtest/gtest.h>

#include "patch/trust/record.h"
#include "trust_fixtures.h"

namespace {

using trusttest::SampleRecord;
using trusttest::Seed;

// Each number is the first byte of a seed that counts upward from it, so Keys({1}) trusts exactly
// what Seed(1) signs, and a number missing from the list stands for an outside key.
trust::KeyList Keys(std::initializer_list<unsigned char> firsts) {
  trust::KeyList keys;
  for (unsigned char f : firsts) keys.push_back(crypto::PublicKeyOf(Seed(f)));
  return keys;
}

// Drops the parsed record, for the tests where only the result and the reason matter.
int Read(const std::string& text, const trust::KeyList& keys, int threshold, std::string* why) {
  trust::Record r;
  return trust::ReadVerifiedRecord(text, keys, threshold, &r, why);
}

TEST(RecordTest, SignedRecordReadsBackWhole) {
  std::string text = trust::FormatSignedRecord(SampleRecord(), {Seed(1)});
  trust::Record back;
  std::string why;
  // ASSERT ends the test here on a refusal, since comparing the fields of a record that was not
  // read would say nothing.
  ASSERT_EQ(trust::ReadVerifiedRecord(text, Keys({1}), 1, &back, &why), 1) << why;
  trust::Record want = SampleRecord();
  EXPECT_EQ(back.sequence, want.sequence);
  EXPECT_EQ(back.newest, want.newest);
  EXPECT_EQ(back.versions, want.versions);
  EXPECT_EQ(back.issued, want.issued);
  EXPECT_EQ(back.expires, want.expires);
  EXPECT_EQ(back.index, want.index);
  EXPECT_EQ(back.mirrors, want.mirrors);
}

// Which signatures count: distinct trusted keys, each once.
TEST(RecordTest, ThresholdCountsEachTrustedKeyOnce) {
  // Every signature line covers this same body and none of the lines before it, so the cases can
  // append them in any number and mix.
  const std::string body = trust::FormatRecordBody(SampleRecord());
  auto sig = [&](unsigned char k) { return trust::SignatureLine(Seed(k), body); };
  // With keys 1, 2 and 3 trusted, sig(1) twice gives two valid lines but one distinct key, and 1
  // is below the threshold of 2. Any count would reach a threshold of 0, so that setting has to be
  // refused by itself.
  struct Case {
    const char* label;
    std::string text;
    int threshold;
    int result;
  } cases[] = {
      {"one of one", body + sig(1), 1, 1},
      {"two of three", body + sig(1) + sig(3), 2, 1},
      {"one key twice for two", body + sig(1) + sig(1), 2, 0},
      {"an outside key does not count", body + sig(1) + sig(9), 2, 0},
      {"no signature", body, 1, 0},
      {"threshold 0 accepts nothing", body + sig(1), 0, 0},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(Read(c.text, Keys({1, 2, 3}), c.threshold, &why), c.result) << c.label << ": " << why;
  }
}

// Every byte of the body is signed: any change, anywhere, is refused; and
// nothing may follow the signatures.
TEST(RecordTest, AnyChangedByteIsRefused) {
  const std::string text = trust::FormatSignedRecord(SampleRecord(), {Seed(1)});
  const size_t body_size = trust::FormatRecordBody(SampleRecord()).size();
  // Samples bytes 0, 7, 14 and so on, and stops at the body's end so that the signature lines stay
  // as they were written.
  for (size_t i = 0; i < body_size; i += 7) {
    std::string bad = text;
    // Flipping the lowest bit always changes the byte and often leaves it plausible: '3' becomes
    // '2', which turns 103 into the well-formed 102. Only the signature can catch that.
    bad[i] = static_cast<char>(bad[i] ^ 0x01);
    std::string why;
    EXPECT_EQ(Read(bad, Keys({1}), 1, &why), 0) << "byte " << i;
  }
  std::string why;
  // The added line has the form of a real mirror line; its place after the signatures is what must
  // get it refused.
  EXPECT_EQ(Read(text + "mirror\thttp://evil.example\n", Keys({1}), 1, &why), 0);
  EXPECT_EQ(Read(text.substr(0, text.size() - 1), Keys({1}), 1, &why), 0) << "last line without its end";
}

// Well signed but malformed: refused with the reason, never partly taken.
TEST(RecordTest, MalformedFieldsAreRefusedEvenWhenSigned) {
  // Starts each case from a fresh sample record, so a case differs from a good one only by its own
  // change.
  auto with = [](auto change) {
    trust::Record r = SampleRecord();
    change(r);
    return r;
  };
  // The text to replace must occur in the body: when find returns npos, std::string::replace
  // throws, so a changed format breaks the test loudly instead of leaving a case unaltered.
  auto replace = [](std::string body, const std::string& from, const std::string& to) {
    return body.replace(body.find(from), from.size(), to);
  };
  const std::string good = trust::FormatRecordBody(SampleRecord());
  const std::string bodies[] = {
      trust::FormatRecordBody(with([](trust::Record& r) { r.versions = {103, 102}; })),
      trust::FormatRecordBody(with([](trust::Record& r) { r.versions = {101, 102}; })),  // newest not last
      trust::FormatRecordBody(with([](trust::Record& r) { r.expires = r.issued - 1; })),
      trust::FormatRecordBody(with([](trust::Record& r) { r.sequence = 0; })),
      trust::FormatRecordBody(with([](trust::Record& r) { r.mirrors = {"ftp://a.example"}; })),
      trust::FormatRecordBody(with([](trust::Record& r) { r.mirrors = {"http://a.example/with blank"}; })),
      replace(good, "index\t", "index\t\t"),
      replace(good, "index\t", "manifest\tlists/103.manifest\t"),  // the format-1 line
      replace(good, "tolmark-record\t2", "tolmark-record\t1"),
      replace(good, "newest\t103", "newest\t-103"),
      replace(good, "issued\t", "issued\t+"),
      replace(good, "sequence\t7\n", ""),
  };
  for (const std::string& body : bodies) {
    // Signs the body after the damage, so the signature holds and the refusal has to come from the
    // field checks.
    std::string text = body + trust::SignatureLine(Seed(1), body);
    std::string why;
    EXPECT_EQ(Read(text, Keys({1}), 1, &why), 0) << body;
    EXPECT_FALSE(why.empty());
  }
}

TEST(RecordTest, RecordLargerThanItsCapIsRefusedBeforeAnyCheck) {
  trust::Record r = SampleRecord();
  // Each address has 22 + 80 = 102 characters, so 200 of them alone make 20400 bytes.
  r.mirrors.assign(200, "http://mirror.example/" + std::string(80, 'm'));
  std::string text = trust::FormatSignedRecord(r, {Seed(1)});
  // If the cap is ever raised above this text, the test stops here rather than pass without
  // reaching the limit.
  ASSERT_GT(text.size(), trust::kRecordLimit);
  std::string why;
  EXPECT_EQ(Read(text, Keys({1}), 1, &why), 0);
  // The reason is checked because a result of 0 alone would not tell the size limit from another
  // refusal.
  EXPECT_NE(why.find("larger than"), std::string::npos) << why;
}

}  // namespace
