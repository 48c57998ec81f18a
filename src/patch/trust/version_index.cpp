/*
 * Writes and reads the signed index of manifests. Reading checks the size first, splits off the
 * signatures, counts the signers and only then parses the body, so no manifest line is interpreted
 * before enough keys have signed it. Writer and reader share one layout: a tag line, then a
 * TAB-separated line per version.
 */
#include "patch/trust/version_index.h"

#include <algorithm>

#include "patch/trust/text_fields.h"

namespace trust {

// The result points into `manifests`, so it holds only until that vector changes; null when the
// version is not named.
const manifest::FileDigest* VersionIndex::Find(std::int32_t version) const {
  for (const auto& [v, digest] : manifests)
    if (v == version) return &digest;
  return nullptr;
}

std::vector<std::int32_t> VersionIndex::Versions() const {
  std::vector<std::int32_t> out;
  out.reserve(manifests.size());
  for (const auto& entry : manifests) out.push_back(entry.first);
  return out;
}

std::string FormatIndexBody(const VersionIndex& index) {
  std::string out = std::string(kIndexTag) + "\t1\n";
  // Entries go out in stored order, so they must already ascend or the reader refuses the body.
  for (const auto& [v, d] : index.manifests)
    out += "manifest\t" + std::to_string(v) + "\t" + std::to_string(d.size) + "\t" + crypto::ToHex(d.sha256) + "\n";
  return out;
}

std::string FormatSignedIndex(const VersionIndex& index, const std::vector<crypto::SecretSeed>& seeds) {
  return SignedText(FormatIndexBody(index), seeds);
}

namespace {

bool ReadManifestLine(std::string_view line, VersionIndex* out) {
  std::vector<std::string_view> f = SplitTabs(line);
  std::int32_t version = 0;
  manifest::FileDigest d;
  if (f.size() != 4 || f[0] != "manifest" || !ParseNumber(f[1], &version) || version <= 0 ||
      !ParseNumber(f[2], &d.size) || !crypto::FromHex(f[3], &d.sha256))
    return false;
  // Strict ascent also rules out duplicates: after 7, a line for 7 or 5 is refused.
  if (!out->manifests.empty() && version <= out->manifests.back().first) return false;
  out->manifests.emplace_back(version, d);
  return true;
}

}  // namespace

int ParseIndexBody(std::string_view body, VersionIndex* out, std::string* why) {
  VersionIndex index;
  std::string_view rest = body, line;
  bool ok = NextLine(&rest, &line) && line == std::string(kIndexTag) + "\t1";
  while (ok && NextLine(&rest, &line)) ok = ReadManifestLine(line, &index);
  // A last line without its LF ends the loop with `ok` still true; the leftover in `rest` is what
  // gets it refused.
  if (!ok || !rest.empty() || index.manifests.empty()) {
    *why = "the version index is malformed";
    return 0;
  }
  *out = std::move(index);
  return 1;
}

int ReadVerifiedIndex(std::string_view text, const KeyList& keys, int threshold, VersionIndex* out,
                      std::string* why) {
  if (text.size() > kIndexLimit) {
    *why = "the version index is larger than " + std::to_string(kIndexLimit) + " bytes";
    return 0;
  }
  std::string_view body;
  std::vector<KeySignature> signatures;
  if (!SplitSigned(text, &body, &signatures, why)) {
    *why = "the version index: " + *why;
    return 0;
  }
  int signers = CountSigners(body, signatures, keys);
  // Without the first test, a threshold of 0 would accept an index nobody signed.
  if (threshold < 1 || signers < threshold) {
    *why = "the version index is signed by " + std::to_string(signers) + " of the " +
           std::to_string(std::max(threshold, 1)) + " release keys it needs";
    return 0;
  }
  return ParseIndexBody(body, out, why);
}

std::string IndexName(const crypto::Sha256Digest& digest) { return "index/" + crypto::ToHex(digest); }

}  // namespace trust
