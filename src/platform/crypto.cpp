#include "platform/crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>

namespace crypto {
namespace {

struct MdContextFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdContext = std::unique_ptr<EVP_MD_CTX, MdContextFree>;

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// The digest's implementation, looked up once per process: an archive's
// hasher is made per transfer and must not pay the provider lookup each
// time. The library picks the processor's SHA instructions by itself.
const EVP_MD* Sha256Algorithm() {
  static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  if (!md) std::abort();
  return md;
}

// A context the library cannot give is out of memory: nothing sensible
// can follow, and a digest or signature must never be made up.
MdContext NewContext() {
  MdContext ctx(EVP_MD_CTX_new());
  if (!ctx) std::abort();
  return ctx;
}

Key SigningKey(const SecretSeed& seed) {
  Key key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
  if (!key) std::abort();
  return key;
}

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

struct Sha256::State {
  MdContext ctx = NewContext();
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  if (EVP_DigestInit_ex2(state_->ctx.get(), Sha256Algorithm(), nullptr) != 1) std::abort();
}

Sha256::~Sha256() = default;

void Sha256::Update(const void* data, std::size_t size) {
  if (size > 0) EVP_DigestUpdate(state_->ctx.get(), data, size);
}

Sha256Digest Sha256::Final() {
  Sha256Digest out{};
  unsigned int n = 0;
  EVP_DigestFinal_ex(state_->ctx.get(), out.data(), &n);
  return out;
}

Sha256Digest Sha256Of(std::string_view bytes) {
  Sha256 h;
  h.Update(bytes.data(), bytes.size());
  return h.Final();
}

// Ed25519 hashes the message itself: the digest argument stays empty and
// the one-shot calls take the whole message.
bool VerifySignature(const PublicKey& key, std::string_view message, const Signature& signature) {
  Key pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
  if (!pkey) return false;
  MdContext ctx = NewContext();
  if (EVP_DigestVerifyInit_ex(ctx.get(), nullptr, nullptr, nullptr, nullptr, pkey.get(), nullptr) != 1) return false;
  return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), Bytes(message), message.size()) == 1;
}

Signature Sign(const SecretSeed& seed, std::string_view message) {
  Key pkey = SigningKey(seed);
  MdContext ctx = NewContext();
  Signature sig{};
  std::size_t length = sig.size();
  if (EVP_DigestSignInit_ex(ctx.get(), nullptr, nullptr, nullptr, nullptr, pkey.get(), nullptr) != 1 ||
      EVP_DigestSign(ctx.get(), sig.data(), &length, Bytes(message), message.size()) != 1 || length != sig.size())
    std::abort();
  return sig;
}

PublicKey PublicKeyOf(const SecretSeed& seed) {
  Key pkey = SigningKey(seed);
  PublicKey pk{};
  std::size_t length = pk.size();
  if (EVP_PKEY_get_raw_public_key(pkey.get(), pk.data(), &length) != 1 || length != pk.size()) std::abort();
  return pk;
}

// A secret key made without a working random source would be guessable.
SecretSeed NewSeed() {
  SecretSeed seed{};
  if (RAND_bytes(seed.data(), static_cast<int>(seed.size())) != 1) std::abort();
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
