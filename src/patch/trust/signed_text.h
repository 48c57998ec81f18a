// The signature part shared by the trust room's signed texts. A signed text
// is its body (every line before the first "signature" line) followed by one
// or more lines
//
//   signature  <Ed25519 public key, 64 hex digits>  <signature, 128 hex digits>
//
// each a signature over the body's bytes. Naming the key beside its
// signature lets a text carry the signatures of several keys (a threshold),
// and lets one key's signature be counted once however often it appears.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto.h"

namespace trust {

struct KeySignature {
  crypto::PublicKey key{};
  crypto::Signature signature{};
};

using KeyList = std::vector<crypto::PublicKey>;

// Splits `text` into its body and its signature lines; 0 with the reason
// when there is no signature or a signature line is malformed.
int SplitSigned(std::string_view text, std::string_view* body, std::vector<KeySignature>* signatures,
                std::string* why);

// How many distinct keys of `keys` signed `body`: a key named twice, or a
// signature by a key outside `keys`, adds nothing.
int CountSigners(std::string_view body, const std::vector<KeySignature>& signatures, const KeyList& keys);

// One signature line of `seed` over `body`.
std::string SignatureLine(const crypto::SecretSeed& seed, std::string_view body);
// `body` followed by one signature line per seed.
std::string SignedText(std::string_view body, const std::vector<crypto::SecretSeed>& seeds);

}  // namespace trust
