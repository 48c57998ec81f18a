// The version index: read only under a threshold of the release keys, and
// refused when malformed in any way a reader could be fooled by.
#include <gtest/gtest.h>

#include "patch/trust/version_index.h"
#include "trust_fixtures.h"

namespace {

using trusttest::Seed;

// The versions ascend, as the reader demands, and each digest comes from a short text that the
// tests can hash again for the expected value.
trust::VersionIndex Sample() {
  trust::VersionIndex index;
  index.manifests = {{101, manifest::DigestOf("m101")}, {102, manifest::DigestOf("m102")},
                     {103, manifest::DigestOf("m103")}};
  return index;
}

trust::KeyList Keys(std::initializer_list<unsigned char> seeds) {
  trust::KeyList keys;
  for (unsigned char s : seeds) keys.push_back(crypto::PublicKeyOf(Seed(s)));
  return keys;
}

TEST(VersionIndexTest, ReadsBackWhatIsWrittenUnderEnoughKeys) {
  const std::string text = trust::FormatSignedIndex(Sample(), {Seed(1), Seed(2)});
  trust::VersionIndex back;
  std::string why;
  // Two of the three trusted keys signed, which just meets the threshold of 2; key 3 need not take
  // part.
  ASSERT_EQ(trust::ReadVerifiedIndex(text, Keys({1, 2, 3}), 2, &back, &why), 1) << why;
  EXPECT_EQ(back.manifests, Sample().manifests);
  EXPECT_EQ(back.Versions(), (std::vector<std::int32_t>{101, 102, 103}));
  // Find returns a pointer that is null for a version not in the index, so this ASSERT has to come
  // before the dereference below.
  ASSERT_NE(back.Find(102), nullptr);
  EXPECT_EQ(*back.Find(102), manifest::DigestOf("m102"));
  EXPECT_EQ(back.Find(104), nullptr);
}

TEST(VersionIndexTest, RefusesTooFewSignersAndMalformedBodies) {
  const std::string body = trust::FormatIndexBody(Sample());
  // Signs the body it is given, damaged or not. The malformed cases carry two trusted signatures,
  // so they meet the threshold and can fail only on their content.
  auto signed_by = [](const std::string& b, std::initializer_list<unsigned char> seeds) {
    std::string out = b;
    for (unsigned char s : seeds) out += trust::SignatureLine(Seed(s), b);
    return out;
  };
  // Has the same shape as the sample's entries, so in the case that uses it the header's format
  // number is what must be refused.
  const std::string line = "manifest\t104\t5\t" + std::string(64, 'a') + "\n";
  // Versions must rise strictly: after 103, both 100 and a second 103 are malformed. Repeated and
  // foreign signatures leave the count at 1 of 2.
  struct Case {
    const char* label;
    std::string text;
    const char* refusal;
  } cases[] = {
      {"one signer of two", signed_by(body, {1}), "signed by 1 of the 2"},
      {"one key twice", signed_by(body, {1, 1}), "signed by 1 of the 2"},
      {"a foreign key", signed_by(body, {1, 9}), "signed by 1 of the 2"},
      {"unsigned", body, "version index"},
      {"versions out of order", signed_by(body + "manifest\t100\t5\t" + std::string(64, 'a') + "\n", {1, 2}),
       "malformed"},
      {"a version twice", signed_by(body + "manifest\t103\t5\t" + std::string(64, 'a') + "\n", {1, 2}), "malformed"},
      {"a short digest", signed_by(body + "manifest\t104\t5\tabc\n", {1, 2}), "malformed"},
      {"another format", signed_by("tolmark-index\t2\n" + line, {1, 2}), "malformed"},
      {"no version", signed_by("tolmark-index\t1\n", {1, 2}), "malformed"},
      {"version zero", signed_by("tolmark-index\t1\nmanifest\t0\t5\t" + std::string(64, 'a') + "\n", {1, 2}),
       "malformed"},
  };
  for (const Case& c : cases) {
    trust::VersionIndex out;
    std::string why;
    EXPECT_EQ(trust::ReadVerifiedIndex(c.text, Keys({1, 2, 3}), 2, &out, &why), 0) << c.label;
    // Matching the reason shows that a case failed for its own cause and not by some other check.
    EXPECT_NE(why.find(c.refusal), std::string::npos) << c.label << ": " << why;
  }
}

}  // namespace
