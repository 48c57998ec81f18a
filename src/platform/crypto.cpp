#include "platform/crypto.h"

#include <sodium.h>

#include <cstdlib>

namespace crypto {
namespace {

// sodium_init is safe to call from several threads and more than once; a
// library that cannot start (no random source) must not be used at all.
void EnsureInitialised() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) std::abort();
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

struct Sha256::State {
  crypto_hash_sha256_state st;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  EnsureInitialised();
  crypto_hash_sha256_init(&state_->st);
}

Sha256::~Sha256() = default;

void Sha256::Update(const void* data, std::size_t size) {
  crypto_hash_sha256_update(&state_->st, static_cast<const unsigned char*>(data), size);
}

Sha256Digest Sha256::Final() {
  Sha256Digest out{};
  crypto_hash_sha256_final(&state_->st, out.data());
  return out;
}

Sha256Digest Sha256Of(std::string_view bytes) {
  Sha256 h;
  h.Update(bytes.data(), bytes.size());
  return h.Final();
}

bool VerifySignature(const PublicKey& key, std::string_view message, const Signature& signature) {
  EnsureInitialised();
  return crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), key.data()) == 0;
}

Signature Sign(const SecretSeed& seed, std::string_view message) {
  EnsureInitialised();
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(pk, sk, seed.data());
  Signature sig{};
  crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       sk);
  sodium_memzero(sk, sizeof sk);
  return sig;
}

PublicKey PublicKeyOf(const SecretSeed& seed) {
  EnsureInitialised();
  PublicKey pk{};
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(pk.data(), sk, seed.data());
  sodium_memzero(sk, sizeof sk);
  return pk;
}

SecretSeed NewSeed() {
  EnsureInitialised();
  SecretSeed seed{};
  randombytes_buf(seed.data(), seed.size());
  return seed;
}

std::string ToHex(const unsigned char* bytes, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

bool FromHex(std::string_view text, unsigned char* out, std::size_t size) {
  if (text.size() != size * 2) return false;
  for (std::size_t i = 0; i < size; ++i) {
    int hi = HexValue(text[2 * i]), lo = HexValue(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  return true;
}

}  // namespace crypto
