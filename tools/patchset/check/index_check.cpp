/*
 * Fetches the version index by the name the record's digest gives it and treats two failures
 * differently. Bytes that do not match the record end the check with no index, while a failed
 * verification is reported and the body is parsed without it.
 */
#include "index_check.h"

#include "file_checks.h"

namespace patchset::check {

std::optional<trust::VersionIndex> CheckIndexFile(Findings& f, const trust::Record& record, const trust::Root& root) {
  const std::string path = "lists/" + trust::IndexName(record.index.sha256);
  std::string text, why;
  if (!ReadSmall(f, path, trust::kIndexLimit, &text) ||
      !SameDigest(f, path, manifest::DigestOf(text), record.index, "lists/latest"))
    return std::nullopt;
  trust::VersionIndex index;
  if (!trust::ReadVerifiedIndex(text, root.release.keys, root.release.threshold, &index, &why)) {
    f.Problem(path, why + " (the release keys of root " + std::to_string(root.version) + ")");
    std::string_view body;
    std::vector<trust::KeySignature> signatures;
    // The problem is already recorded, so a body that cannot be split or parsed adds no second
    // line.
    if (!trust::SplitSigned(text, &body, &signatures, &why) || !trust::ParseIndexBody(body, &index, &why))
      return std::nullopt;
  }
  // A mismatch is reported, yet the index is still returned.
  if (index.Versions() != record.versions)
    f.Problem(path, "names other versions than lists/latest does");
  return index;
}

}  // namespace patchset::check
