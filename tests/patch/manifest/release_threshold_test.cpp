// A root of trust that asks for more than one release key: a manifest
// counts only with that many distinct release keys' signatures, however
// many lines it carries.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "patch/manifest/manifest.h"
#include "patch/manifest/patch_verifier.h"
#include "patch/trust/signed_text.h"

namespace {

// Checks how PatchVerifier counts signatures: Cosigned or FormatSigned makes the text, Accepts
// writes it to a temporary file and asks a fresh verifier for version 7, and the table holds the
// expected answers. Seeds 1 and 2 are the release keys throughout, and 9 stands for a key outside
// them.
crypto::SecretSeed Seed(unsigned char first) {
  crypto::SecretSeed s{};
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(first + 3 * i);
  return s;
}

manifest::Manifest Sample() {
  manifest::Manifest m;
  m.version = 7;
  m.list = manifest::DigestOf("list");
  m.delete_list = manifest::DigestOf("");
  m.readme = manifest::DigestOf("notes");
  m.rows.push_back({"a.dat.zip", manifest::DigestOf("zip"), true, "a.dat", manifest::DigestOf("a")});
  return m;
}

// Every line signs the body alone, not the text grown so far, so the lines do not depend on each
// other and may come in either order.
std::string Cosigned(const std::vector<unsigned char>& signers) {
  std::string body = manifest::FormatBody(Sample());
  std::string text = body;
  for (unsigned char s : signers) text += trust::SignatureLine(Seed(s), body);
  return text;
}

bool Accepts(const std::string& text, int threshold) {
  const std::string path = (std::filesystem::temp_directory_path() / "release_threshold_test.manifest").string();
  // Binary mode keeps each newline one byte; text mode on Windows would write two and the signed
  // bytes would no longer match.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  // Closing flushes the buffered bytes, which has to happen before the verifier opens the path.
  std::fclose(f);
  PatchVerifier v;
  v.SetPublicKey(crypto::ToHex(crypto::PublicKeyOf(Seed(1))));
  v.UseReleaseKeys({crypto::PublicKeyOf(Seed(1)), crypto::PublicKeyOf(Seed(2))}, threshold);
  bool ok = v.AcceptManifest(7, path, "");
  std::remove(path.c_str());
  return ok;
}

TEST(ReleaseThresholdTest, CountsDistinctReleaseKeys) {
  // With a threshold of 2, {1, 1} carries two lines but one distinct key, and {1, 9} two keys but
  // one release key, so both count 1 and fail.
  struct Case {
    const char* what;
    std::string text;
    int threshold;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"one key, the single line", manifest::FormatSigned(Sample(), Seed(2)), 1, true},
      {"one key, a keyed line", Cosigned({2}), 1, true},
      {"a key outside the role", manifest::FormatSigned(Sample(), Seed(9)), 1, false},
      {"two of two", Cosigned({1, 2}), 2, true},
      {"two of two, other order", Cosigned({2, 1}), 2, true},
      {"the single line where two must sign", manifest::FormatSigned(Sample(), Seed(1)), 2, false},
      {"one of two", Cosigned({1}), 2, false},
      {"one key twice", Cosigned({1, 1}), 2, false},
      {"one release key and one outside", Cosigned({1, 9}), 2, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Accepts(c.text, c.threshold), c.accepted) << c.what;
}

}  // namespace
