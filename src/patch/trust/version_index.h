// The version index: the publisher's one statement of every published
// version's manifest, by size and SHA-256, signed by the release keys and
// bound by the version record (which names the index's own size and
// SHA-256). A manifest the index does not name is refused whatever its
// signature, so a manifest signed for another tree (a test realm, a
// withdrawn publication) cannot be mixed into this one; and a manifest it
// names counts by its digest, so manifests signed by a release key that has
// since been rotated away stay good without being signed again.
//
// The layout: docs/formats/version-index.md.
//
// About 85 bytes a version. It lies at "lists/index/<its sha256>", a name
// that never changes meaning, so caches may keep it for good.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "patch/manifest/manifest.h"
#include "patch/trust/signed_text.h"

namespace trust {

inline constexpr std::size_t kIndexLimit = 16u << 20;
inline constexpr char kIndexTag[] = "tolmark-index";

struct VersionIndex {
  // Ascending by version.
  std::vector<std::pair<std::int32_t, manifest::FileDigest>> manifests;

  const manifest::FileDigest* Find(std::int32_t version) const;
  std::vector<std::int32_t> Versions() const;
};

std::string FormatIndexBody(const VersionIndex& index);
std::string FormatSignedIndex(const VersionIndex& index, const std::vector<crypto::SecretSeed>& seeds);

// Reads a body alone: 1 with `out`, 0 with the reason.
int ParseIndexBody(std::string_view body, VersionIndex* out, std::string* why);

// Reads `text` and counts it only when at least `threshold` distinct keys
// of `keys` signed it: 1 with `out`, 0 with the reason.
int ReadVerifiedIndex(std::string_view text, const KeyList& keys, int threshold, VersionIndex* out,
                      std::string* why);

// Where the index with `digest` lies, relative to the file-list base
// ("index/<sha256>"); the tree path is "lists/" followed by it.
std::string IndexName(const crypto::Sha256Digest& digest);

}  // namespace trust
