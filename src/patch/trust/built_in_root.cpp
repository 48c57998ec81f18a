/*
 * Turns the deployment's key texts and thresholds into the three roles of root version 1.
 * BuiltInRoot calls MakeRole for each role, which picks the configured keys or the fallback and
 * has ParseKeyList read them.
 */
#include "patch/trust/built_in_root.h"

#include "deployment.h"

namespace trust {
namespace {

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool MakeRole(const std::string& keys, int threshold, const std::string& fallback, Role* role) {
  role->threshold = threshold;
  return ParseKeyList(Trimmed(keys).empty() ? fallback : keys, &role->keys);
}

}  // namespace

// Blank text yields an empty list and still succeeds, so a root role without configured keys is no
// error here.
bool ParseKeyList(const std::string& text, KeyList* out) {
  out->clear();
  size_t start = 0;
  while (start <= text.size() && !Trimmed(text).empty()) {
    size_t comma = text.find(',', start);
    std::string item = Trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    crypto::PublicKey k{};
    if (!crypto::FromHex(item, &k)) return false;
    out->push_back(k);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// The output is written even on failure, with the roles after the malformed one unread, so the
// result must be checked first.
bool BuiltInRoot(const std::string& signing_key, Root* out) {
  Root r;
  r.version = 1;
  bool ok = MakeRole(deployment::kRootKeys, deployment::kRootThreshold, "", &r.root) &&
            MakeRole(deployment::kReleaseKeys, deployment::kReleaseThreshold, signing_key, &r.release) &&
            MakeRole(deployment::kTimestampKeys, deployment::kTimestampThreshold, signing_key, &r.timestamp);
  *out = r;
  return ok;
}

}  // namespace trust
