// SHA-256 and Ed25519 for the signed patch sets, from OpenSSL's libcrypto
// (EVP) on both platforms: Debian's natively, a static build of Debian's
// source for Windows. One library for both, and its SHA-256 uses the
// processor's SHA instructions where they exist, so checking every byte of
// a patch costs little beside fetching it. Nothing here is written by
// hand: these are thin wrappers that keep the library's headers out of the
// rest of the program.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace crypto {

using Sha256Digest = std::array<unsigned char, 32>;
using PublicKey = std::array<unsigned char, 32>;
using SecretSeed = std::array<unsigned char, 32>;  // an Ed25519 key is made from this seed
using Signature = std::array<unsigned char, 64>;

// Incremental SHA-256 over a stream of blocks.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(const void* data, std::size_t size);
  Sha256Digest Final();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

Sha256Digest Sha256Of(std::string_view bytes);

// False when the key or the signature is malformed or does not match.
bool VerifySignature(const PublicKey& key, std::string_view message, const Signature& signature);
Signature Sign(const SecretSeed& seed, std::string_view message);
PublicKey PublicKeyOf(const SecretSeed& seed);
// A seed from the operating system's random source.
SecretSeed NewSeed();

// Lower-case hexadecimal, two digits a byte.
std::string ToHex(const unsigned char* bytes, std::size_t size);
template <std::size_t N>
std::string ToHex(const std::array<unsigned char, N>& bytes) { return ToHex(bytes.data(), N); }
// Exactly 2 * N hexadecimal digits (either case), nothing else.
bool FromHex(std::string_view text, unsigned char* out, std::size_t size);
template <std::size_t N>
bool FromHex(std::string_view text, std::array<unsigned char, N>* out) { return FromHex(text, out->data(), N); }

}  // namespace crypto
