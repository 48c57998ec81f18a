// The signed manifest: what the publisher's tool writes reads back only
// under the right key, for the right version, with every byte as signed.
#include <gtest/gtest.h>

#include "patch/manifest/manifest.h"

namespace {

// Writes a sample manifest as signed text and reads it back through ReadVerified, which must
// return the same values for the right key and version and refuse altered text with a fitting
// reason. Sample and Seed give fixed inputs, so expected sizes and messages can be spelled out.
// The last test checks the hash and hex helpers by themselves.
crypto::SecretSeed Seed(unsigned char first) {
  crypto::SecretSeed s{};
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(first + i);
  return s;
}

// The second row is listed but installs nothing, hence its empty path and digest. The third puts
// spaces in its paths, which must survive because tabs, not spaces, part the fields.
manifest::Manifest Sample() {
  manifest::Manifest m;
  m.version = 103;
  m.list = manifest::DigestOf("the list");
  m.delete_list = manifest::DigestOf("");
  m.readme = manifest::DigestOf("notes");
  m.rows.push_back({"Online/vsn.dat.zip", manifest::DigestOf("zip1"), true, "Online\\vsn.dat", manifest::DigestOf("v")});
  m.rows.push_back({"ghost.dat.zip", manifest::DigestOf("zip2"), false, "", {}});
  m.rows.push_back({"Sub Folder/a b.dat.zip", manifest::DigestOf("zip3"), true, "Sub Folder\\a b.dat",
                    manifest::DigestOf("content")});
  return m;
}

TEST(ManifestTest, SignedTextReadsBackWhole) {
  std::string text = manifest::FormatSigned(Sample(), Seed(1));
  manifest::Manifest back;
  std::string why;
  ASSERT_EQ(manifest::ReadVerified(text, crypto::PublicKeyOf(Seed(1)), 103, &back, &why), 1) << why;
  manifest::Manifest want = Sample();
  EXPECT_EQ(back.version, 103);
  EXPECT_EQ(back.list, want.list);
  EXPECT_EQ(back.readme, want.readme);
  ASSERT_EQ(back.rows.size(), 3u);
  EXPECT_EQ(back.rows[1].installs, false);
  EXPECT_EQ(back.rows[2].archive_path, "Sub Folder/a b.dat.zip");
  EXPECT_EQ(back.rows[2].file_path, "Sub Folder\\a b.dat");
  EXPECT_EQ(back.rows[2].file, want.rows[2].file);
  // The format is plain lines a publisher can read.
  EXPECT_EQ(text.rfind("tolmark-manifest\t1\nversion\t103\nlist\tlists/103\t8\t", 0), 0u) << text;
}

TEST(ManifestTest, RefusesWhatWasNotSignedAsItStands) {
  const std::string good = manifest::FormatSigned(Sample(), Seed(1));
  const crypto::PublicKey key = crypto::PublicKeyOf(Seed(1));
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    // Replaces the first match only, and throws if `from` is not in the text.
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  // The version case keeps a valid signature and key: the text names 103, the caller asks for 104,
  // and that alone refuses it.
  struct Case {
    const char* label;
    std::string text;
    std::int32_t version;
    crypto::PublicKey key;
    const char* why;
  } cases[] = {
      {"another key", good, 103, crypto::PublicKeyOf(Seed(2)), "does not verify"},
      {"another version asked", good, 104, key, "names version 103, not 104"},
      {"a size changed", replaced("\t8\t", "\t9\t"), 103, key, "does not verify"},
      {"a row dropped", replaced("row\t2\tghost.dat.zip", "row\t2\tghost.dat.zi"), 103, key, "does not verify"},
      {"no signature", good.substr(0, good.rfind("signature")), 103, key, "no signature"},
      {"signature cut", good.substr(0, good.size() - 3) + "\n", 103, key, "malformed"},
      {"signature without newline", good.substr(0, good.size() - 1), 103, key, "malformed"},
      {"empty", "", 103, key, "no signature"},
      {"lines appended after the signature", good + "row\t4\tx\t1\t00\t-\t-\t-\n", 103, key, "malformed"},
  };
  for (const Case& c : cases) {
    manifest::Manifest out;
    std::string why;
    // `out` is made anew for each case, so nothing read for one can reach the next.
    EXPECT_EQ(manifest::ReadVerified(c.text, c.key, c.version, &out, &why), 0) << c.label;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.label << ": " << why;
  }
}

TEST(ManifestTest, SignedButMalformedBodyIsRefused) {
  // A publisher's tool with a fault must not make a launcher guess.
  std::string body = "tolmark-manifest\t1\nversion\t7\nlist\tlists/7\t1\tzz\n";
  crypto::Signature sig = crypto::Sign(Seed(1), body);
  // The signature line is put together by hand because FormatSigned takes a Manifest, which could
  // not hold the broken list line.
  std::string text = body + "signature\t" + crypto::ToHex(sig) + "\n";
  manifest::Manifest out;
  std::string why;
  EXPECT_EQ(manifest::ReadVerified(text, crypto::PublicKeyOf(Seed(1)), 7, &out, &why), 0);
  EXPECT_NE(why.find("malformed"), std::string::npos) << why;
}

TEST(ManifestTest, HexAndHashesAreTheStandardOnes) {
  EXPECT_EQ(crypto::ToHex(crypto::Sha256Of("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Starts zeroed, so the 0xAA checked at the end can only come from the call that succeeds.
  crypto::PublicKey k{};
  EXPECT_FALSE(crypto::FromHex("12", &k));
  EXPECT_FALSE(crypto::FromHex(std::string(64, 'g'), &k));
  EXPECT_TRUE(crypto::FromHex(std::string(64, 'A'), &k));
  EXPECT_EQ(k[0], 0xAA);
}

}  // namespace
