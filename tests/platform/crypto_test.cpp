// The cryptography seam against published vectors: the library behind it
// must give the standard SHA-256 however the bytes are split, and the
// standard Ed25519 keys and signatures (RFC 8032, section 7.1), since
// publisher and launcher may be built against different library versions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/crypto.h"

namespace {

TEST(Crypto, Sha256IsTheStandardOneInAnyPieces) {
  const std::string million(1000000, 'a');
  const char* expected = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
  EXPECT_EQ(crypto::ToHex(crypto::Sha256Of(million)), expected);
  for (std::size_t piece : {1u, 63u, 64u, 65u, 8192u, 100000u}) {
    crypto::Sha256 h;
    for (std::size_t at = 0; at < million.size(); at += piece)
      h.Update(million.data() + at, std::min(piece, million.size() - at));
    EXPECT_EQ(crypto::ToHex(h.Final()), expected) << "pieces of " << piece;
  }
  EXPECT_EQ(crypto::ToHex(crypto::Sha256Of("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Crypto, Ed25519GivesTheStandardKeysAndSignatures) {
  struct Vector {
    const char* seed;
    const char* public_key;
    std::string message;
    const char* signature;
  } vectors[] = {
      {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
       "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
       "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe"
       "24655141438e7a100b"},
      {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
       "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "\x72",
       "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb430"
       "2aeeb00d291612bb0c00"},
  };
  for (const Vector& v : vectors) {
    crypto::SecretSeed seed;
    crypto::PublicKey key;
    crypto::Signature sig;
    ASSERT_TRUE(crypto::FromHex(v.seed, &seed));
    ASSERT_TRUE(crypto::FromHex(v.public_key, &key));
    ASSERT_TRUE(crypto::FromHex(v.signature, &sig));
    EXPECT_EQ(crypto::ToHex(crypto::PublicKeyOf(seed)), v.public_key);
    EXPECT_EQ(crypto::ToHex(crypto::Sign(seed, v.message)), v.signature);
    EXPECT_TRUE(crypto::VerifySignature(key, v.message, sig));
    // One changed bit anywhere is refused: message, signature or key.
    EXPECT_FALSE(crypto::VerifySignature(key, v.message + "x", sig));
    crypto::Signature bad_sig = sig;
    bad_sig[10] ^= 1;
    EXPECT_FALSE(crypto::VerifySignature(key, v.message, bad_sig));
    crypto::PublicKey bad_key = key;
    bad_key[0] ^= 1;
    EXPECT_FALSE(crypto::VerifySignature(bad_key, v.message, sig));
  }
}

TEST(Crypto, NewSeedsDiffer) {
  EXPECT_NE(crypto::NewSeed(), crypto::NewSeed());
}

}  // namespace
