// Any bytes as a root of trust: read alone, and as the next root after a
// root whose keys signed them (so that the reader of the roles and both
// threshold counts are reached past the signature check).
#include <cstddef>
#include <cstdint>
#include <string>

#include "patch/trust/root.h"

namespace {

crypto::SecretSeed Seed(unsigned char first) {
  crypto::SecretSeed s{};
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(first + i * 3);
  return s;
}

const trust::Root& Trusted() {
  static const trust::Root root = [] {
    trust::Root r;
    r.version = 1;
    r.root.threshold = 2;
    for (unsigned char f : {1, 2, 3}) r.root.keys.push_back(crypto::PublicKeyOf(Seed(f)));
    r.release.keys = {crypto::PublicKeyOf(Seed(9))};
    r.timestamp.keys = r.release.keys;
    return r;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  trust::Root out;
  std::string_view body;
  std::vector<trust::KeySignature> signatures;
  std::string why;
  (void)trust::ParseRoot(text, &out, &body, &signatures, &why);
  static const crypto::SecretSeed signers[] = {Seed(1), Seed(2)};
  std::string signed_text = text;
  for (const crypto::SecretSeed& s : signers) signed_text += trust::SignatureLine(s, text);
  (void)trust::StepRoot(Trusted(), signed_text, &out, &why);
  return 0;
}
