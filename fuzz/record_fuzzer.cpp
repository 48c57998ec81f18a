// Any bytes as a signed version record, as the body of a record signed with
// the key the reader trusts (so that the body's reader is reached past the
// signature check), and as a stored trust state.
#include <cstddef>
#include <cstdint>
#include <string>

#include "patch/trust/record.h"
#include "patch/trust/record_state.h"

namespace {

const crypto::SecretSeed& Seed() {
  static const crypto::SecretSeed seed = [] {
    crypto::SecretSeed s{};
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(i * 7 + 1);
    return s;
  }();
  return seed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  static const trust::KeyList keys = {crypto::PublicKeyOf(Seed())};
  trust::Record record;
  std::string why;
  (void)trust::ReadVerifiedRecord(text, keys, 1, &record, &why);
  (void)trust::ReadVerifiedRecord(text + trust::SignatureLine(Seed(), text), keys, 1, &record, &why);
  trust::State state;
  (void)trust::ParseState(text, &state, &why);
  return 0;
}
