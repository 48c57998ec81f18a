/*
 * Decides whether the tree's signed version index can stay or a new one must be signed, and writes
 * the new one. ChooseIndex comes first: it builds the wanted index from the manifests in the tree
 * and, without release keys, requires IndexStays to accept the present one. PutIndex then acts on
 * that choice, and is the step that may write to the tree. The index file is named by the digest
 * of its signed text.
 */
#include "index_writer.h"

#include <filesystem>

#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {

std::string IndexPath(const crypto::Sha256Digest& digest) { return "lists/" + trust::IndexName(digest); }

// The entries follow the order of `versions`. One manifest that cannot be read fails the whole
// call, and *out is then left as it was.
bool IndexOfTree(const std::string& tree, const std::vector<std::int32_t>& versions, trust::VersionIndex* out,
                 std::string* error) {
  trust::VersionIndex index;
  for (std::int32_t v : versions) {
    std::string text;
    if (!ReadPathFile(fs::u8path(tree) / "lists" / (std::to_string(v) + ".manifest"), &text)) {
      *error = "version " + std::to_string(v) +
               " has no signed manifest, and the version index must name every version the tree publishes";
      return false;
    }
    index.manifests.emplace_back(v, manifest::DigestOf(text));
  }
  *out = std::move(index);
  return true;
}

// The digest covers the signatures too, since it is taken over the signed text, and it is set
// before the write, so a filled digest does not mean the file was written.
bool WriteIndex(const std::string& tree, const trust::VersionIndex& index, const std::vector<crypto::SecretSeed>& seeds,
                manifest::FileDigest* digest, std::string* error) {
  const std::string text = trust::FormatSignedIndex(index, seeds);
  *digest = manifest::DigestOf(text);
  return WriteTreeFile(fs::u8path(tree) / IndexPath(digest->sha256), text, error);
}

// The tests go from the outside in: the record names an index, the file matches that digest, its
// signatures meet the root given, and its entries are the wanted ones. The first that fails
// supplies `why`.
bool IndexStays(const std::string& tree, const OldRecord& old, const trust::VersionIndex& wanted,
                const trust::Root& root, std::string* why) {
  if (!old.index) {
    *why = old.present ? "lists/latest names no version index (it was written before indexes existed)"
                       : "the tree has no lists/latest yet";
    return false;
  }
  const std::string rel = IndexPath(old.index->sha256);
  std::string text;
  if (!ReadPathFile(fs::u8path(tree) / rel, &text) || !(manifest::DigestOf(text) == *old.index)) {
    *why = "the version index lists/latest names is not in the tree as it names it (" + rel + ")";
    return false;
  }
  trust::VersionIndex index;
  std::string reason;
  // The keys and threshold are those of the root passed in, so an index signed under an earlier
  // root stays only if it also meets this one.
  if (!trust::ReadVerifiedIndex(text, root.release.keys, root.release.threshold, &index, &reason)) {
    *why = rel + " does not meet the release role of root " + std::to_string(root.version) + " (" + reason + ")";
    return false;
  }
  // An index naming 101 and 102 does not do once 103 is to be named, so adding a version calls for
  // the release keys.
  if (index.manifests != wanted.manifests) {
    *why = rel + " does not name exactly the manifests the tree publishes";
    return false;
  }
  return true;
}

bool ChooseIndex(const std::string& tree, const OldRecord& old, const std::vector<std::int32_t>& versions,
                 const trust::Root& root, std::vector<crypto::SecretSeed> release, IndexChoice* out,
                 std::string* error) {
  IndexChoice choice;
  if (!IndexOfTree(tree, versions, &choice.wanted, error)) return false;
  choice.release = std::move(release);
  std::string why;
  // The parameter was moved from above, so the test must look at choice.release. Having no keys is
  // what asks for the present index to be kept.
  if (choice.release.empty()) {
    if (!IndexStays(tree, old, choice.wanted, root, &why)) {
      *error = why + ": give the release keys of root " + std::to_string(root.version) +
               " with --release-key to sign a new version index";
      return false;
    }
    // IndexStays returns false when old.index is unset, so it holds a value here.
    choice.kept = *old.index;
  }
  *out = std::move(choice);
  return true;
}

// Takes a choice filled by ChooseIndex: an empty `release` means that `kept` was set and nothing
// is written, otherwise `wanted` is signed with those keys.
bool PutIndex(const std::string& tree, const IndexChoice& choice, manifest::FileDigest* digest, std::string* error) {
  if (choice.release.empty()) {
    *digest = choice.kept;
    return true;
  }
  return WriteIndex(tree, choice.wanted, choice.release, digest, error);
}

}  // namespace patchset
