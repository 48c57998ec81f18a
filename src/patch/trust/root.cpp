/*
 * Reads and writes the keys and thresholds of each role, and decides whether a new root may follow
 * a trusted one. ParseRoot checks size and form alone; StepRoot builds on it and adds the version
 * and signature tests, so a root from outside should be taken through StepRoot. RoleLine and
 * ReadRole are the two halves of one line format.
 */
#include "patch/trust/root.h"

#include <algorithm>

#include "patch/trust/text_fields.h"

namespace trust {
namespace {

std::string RoleLine(const char* name, const Role& role) {
  std::string out = std::string("role\t") + name + "\t" + std::to_string(role.threshold);
  for (const crypto::PublicKey& k : role.keys) out += "\t" + crypto::ToHex(k);
  return out + "\n";
}

// A role whose keys are distinct and whose threshold they can meet.
bool ReadRole(std::string_view* rest, const char* name, Role* role) {
  std::string_view line;
  if (!NextLine(rest, &line)) return false;
  std::vector<std::string_view> f = SplitTabs(line);
  // Four fields are the least: the word, the name, the threshold and one key.
  if (f.size() < 4 || f[0] != "role" || f[1] != name || !ParseNumber(f[2], &role->threshold)) return false;
  for (size_t i = 3; i < f.size(); ++i) {
    crypto::PublicKey k{};
    // CountSigners counts a key once, so a key listed twice could let a threshold of 2 pass the
    // check below and yet never be met.
    if (!crypto::FromHex(f[i], &k) || std::find(role->keys.begin(), role->keys.end(), k) != role->keys.end())
      return false;
    role->keys.push_back(k);
  }
  // A threshold of 0 would be met by no signature at all, and 3 of 2 keys could never be met.
  return role->threshold >= 1 && role->threshold <= static_cast<int>(role->keys.size());
}

}  // namespace

crypto::Sha256Digest RoleDigest(const Role& role) {
  std::vector<std::string> keys;
  for (const crypto::PublicKey& k : role.keys) keys.push_back(crypto::ToHex(k));
  // Sorting removes the listing order: keys B and A with threshold 2 hash as 2, A, B, joined by
  // tabs.
  std::sort(keys.begin(), keys.end());
  std::string text = std::to_string(role.threshold);
  for (const std::string& k : keys) text += "\t" + k;
  return crypto::Sha256Of(text);
}

// `out` must be a fresh Root, because ReadRole appends to the key lists it finds. After a failure
// it may be partly filled.
int ParseRootBody(std::string_view body, Root* out) {
  std::string_view rest = body, line;
  if (!NextLine(&rest, &line) || line != "tolmark-root\t1" || !NextLine(&rest, &line)) return 0;
  std::vector<std::string_view> f = SplitTabs(line);
  const bool read = f.size() == 2 && f[0] == "version" && ParseNumber(f[1], &out->version) && out->version >= 1 &&
                    ReadRole(&rest, "root", &out->root) && ReadRole(&rest, "release", &out->release) &&
                    ReadRole(&rest, "timestamp", &out->timestamp) && rest.empty();
  return read ? 1 : 0;
}

std::string FormatRootBody(const Root& r) {
  return "tolmark-root\t1\nversion\t" + std::to_string(r.version) + "\n" + RoleLine("root", r.root) +
         RoleLine("release", r.release) + RoleLine("timestamp", r.timestamp);
}

// `body` is a view into `text`, which must outlive it. `body` and `signatures` may be set even on
// failure; `out` is not.
int ParseRoot(std::string_view text, Root* out, std::string_view* body, std::vector<KeySignature>* signatures,
              std::string* why) {
  if (text.size() > kRootLimit) {
    *why = "the root is larger than " + std::to_string(kRootLimit) + " bytes";
    return 0;
  }
  if (!SplitSigned(text, body, signatures, why)) {
    *why = "the root: " + *why;
    return 0;
  }
  Root r;
  if (!ParseRootBody(*body, &r)) {
    *why = "the root is malformed";
    return 0;
  }
  *out = std::move(r);
  return 1;
}

int StepRoot(const Root& trusted, std::string_view text, Root* next, std::string* why) {
  Root r;
  std::string_view body;
  std::vector<KeySignature> signatures;
  if (!ParseRoot(text, &r, &body, &signatures, why)) return 0;
  const std::string name = "root " + std::to_string(trusted.version + 1);
  // No version may be skipped: from 4, only 5 is taken, since the keys of 4 vouch for 5 alone.
  if (r.version != trusted.version + 1) {
    *why = name + " names itself version " + std::to_string(r.version);
    return 0;
  }
  if (CountSigners(body, signatures, trusted.root.keys) < trusted.root.threshold) {
    *why = name + " is not signed by " + std::to_string(trusted.root.threshold) + " of the root keys of version " +
           std::to_string(trusted.version);
    return 0;
  }
  // The next step will demand a threshold from this new set, so it must show now that it can sign.
  // A key in both sets counts towards both tests with one signature.
  if (CountSigners(body, signatures, r.root.keys) < r.root.threshold) {
    *why = name + " is not signed by " + std::to_string(r.root.threshold) + " of its own root keys";
    return 0;
  }
  *next = std::move(r);
  return 1;
}

}  // namespace trust
