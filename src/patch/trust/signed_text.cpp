/*
 * Splits a signed text into its body and trailing signature lines, counts the distinct keys that
 * validly signed, and writes the same form. SplitSigned checks form alone; trust comes from
 * comparing CountSigners with a threshold.
 */
#include "patch/trust/signed_text.h"

#include <algorithm>

#include "patch/trust/text_fields.h"

namespace trust {
namespace {

bool ReadSignatureLine(std::string_view line, KeySignature* out) {
  std::vector<std::string_view> f = SplitTabs(line);
  return f.size() == 3 && f[0] == "signature" && crypto::FromHex(f[1], &out->key) &&
         crypto::FromHex(f[2], &out->signature);
}

}  // namespace

int SplitSigned(std::string_view text, std::string_view* body, std::vector<KeySignature>* signatures,
                std::string* why) {
  // The body ends before the first signature line; every line after it
  // must be one.
  size_t first = text.find("\nsignature\t");
  if (first == std::string_view::npos) {
    *why = "it carries no signature";
    return 0;
  }
  *body = text.substr(0, first + 1);
  // The body keeps its last newline, which is signed too: if the match is at 1, the body is 2
  // bytes.
  std::string_view rest = text.substr(first + 1), line;
  signatures->clear();
  while (NextLine(&rest, &line)) {
    KeySignature s;
    if (!ReadSignatureLine(line, &s)) {
      *why = "a signature line is malformed";
      return 0;
    }
    signatures->push_back(s);
  }
  if (!rest.empty() || signatures->empty()) {
    *why = "a signature line is malformed";
    return 0;
  }
  return 1;
}

int CountSigners(std::string_view body, const std::vector<KeySignature>& signatures, const KeyList& keys) {
  KeyList counted;
  for (const KeySignature& s : signatures) {
    // Unknown keys are passed over, not refused, so one text can carry signatures for an old and a
    // new key set.
    if (std::find(keys.begin(), keys.end(), s.key) == keys.end()) continue;
    if (std::find(counted.begin(), counted.end(), s.key) != counted.end()) continue;
    // A key is counted only after verifying, so a bad signature does not block a good one from the
    // same key.
    if (crypto::VerifySignature(s.key, body, s.signature)) counted.push_back(s.key);
  }
  return static_cast<int>(counted.size());
}

std::string SignatureLine(const crypto::SecretSeed& seed, std::string_view body) {
  return "signature\t" + crypto::ToHex(crypto::PublicKeyOf(seed)) + "\t" + crypto::ToHex(crypto::Sign(seed, body)) +
         "\n";
}

// Each seed signs the body alone, so the order is free. The body must end with a newline, or
// SplitSigned will not find the first signature line.
std::string SignedText(std::string_view body, const std::vector<crypto::SecretSeed>& seeds) {
  std::string out(body);
  for (const crypto::SecretSeed& s : seeds) out += SignatureLine(s, body);
  return out;
}

}  // namespace trust
