// The publisher's side of the version index: every manifest of the tree,
// by size and SHA-256, signed by the release keys, at
// lists/index/<sha256 of the index>. A name that holds one content for
// good, so an index is never rewritten: a new one is written beside the
// old, and the record names the one that counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "old_record.h"
#include "patch/trust/root.h"
#include "patch/trust/version_index.h"

namespace patchset {

// The index of the manifests lists/N.manifest of `versions` (ascending) as
// they lie in the tree; false naming a version that has none.
bool IndexOfTree(const std::string& tree, const std::vector<std::int32_t>& versions, trust::VersionIndex* out,
                 std::string* error);

// Writes `index` signed by `seeds`; its size and SHA-256 in `digest`.
bool WriteIndex(const std::string& tree, const trust::VersionIndex& index, const std::vector<crypto::SecretSeed>& seeds,
                manifest::FileDigest* digest, std::string* error);

// Whether the index `old` names may stay beside `wanted`: in the tree as
// the record names it, naming exactly the manifests of `wanted`, and
// signed by a threshold of `root`'s release keys. False with the reason.
bool IndexStays(const std::string& tree, const OldRecord& old, const trust::VersionIndex& wanted,
                const trust::Root& root, std::string* why);

// The index a new record is to name, chosen before anything is written:
// with release keys a new one signed by them; without, the one in place,
// when it may stay under `root`.
struct IndexChoice {
  trust::VersionIndex wanted;               // every manifest of the tree
  std::vector<crypto::SecretSeed> release;  // empty: keep the index in place
  manifest::FileDigest kept;
};

// False when the index in place cannot stay and no release keys are given,
// saying why and that --release-key signs a new one.
bool ChooseIndex(const std::string& tree, const OldRecord& old, const std::vector<std::int32_t>& versions,
                 const trust::Root& root, std::vector<crypto::SecretSeed> release, IndexChoice* out,
                 std::string* error);

// Writes the chosen index when it is new; its size and SHA-256 in `digest`.
bool PutIndex(const std::string& tree, const IndexChoice& choice, manifest::FileDigest* digest, std::string* error);

// "lists/index/<sha256>", relative to the tree.
std::string IndexPath(const crypto::Sha256Digest& digest);

}  // namespace patchset
