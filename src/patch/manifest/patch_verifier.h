// The engine's check of a patch set against the publisher's signed
// manifests. With no key every check passes, so a deployment without a key
// patches as it always did; with a key nothing passes that a manifest
// signed by that key does not vouch for.
#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "patch/engine/patch_entry.h"
#include "patch/manifest/manifest.h"

class PatchVerifier {
 public:
  // Manifests and version lists are read whole; nothing a publisher makes
  // comes near this, so anything larger is refused rather than loaded.
  static constexpr std::size_t kManifestLimit = 64u << 20;

  // 64 hexadecimal digits, or empty for unsigned patch sets. A malformed
  // key refuses everything: a typing error must not turn checks off.
  void SetPublicKey(const std::string& hex);
  bool Enabled() const { return enabled_; }
  // The release keys of the root of trust the run reached and how many of
  // them must sign a manifest (instead of the deployment's key alone).
  void UseReleaseKeys(const std::vector<crypto::PublicKey>& keys, int threshold = 1) {
    release_keys_ = keys;
    release_threshold_ = threshold;
  }

  // The manifests the trusted version index names, by version: from then
  // on a manifest counts only when it is the one named there (its
  // signature is the index's, so manifests signed by a release key since
  // rotated away still count), and a version the index lacks is refused.
  void BindManifests(std::map<std::int32_t, manifest::FileDigest> bound) {
    bound_ = std::move(bound);
    bound_set_ = true;
  }
  bool HasBindings() const { return bound_set_; }
  // False only when the trusted index lacks `version`: no manifest of it counts.
  bool MayName(std::int32_t version) const { return !bound_set_ || bound_.count(version) != 0; }
  // The size and digest the trusted index gives the manifest of `version`,
  // or null (no index, or not named there).
  const manifest::FileDigest* BoundManifest(std::int32_t version) const {
    auto it = bound_.find(version);
    return it == bound_.end() ? nullptr : &it->second;
  }
  // The highest version below `version` whose manifest is accepted; 0 if none.
  std::int32_t AcceptedBelow(std::int32_t version) const {
    auto it = manifests_.lower_bound(version);
    return it == manifests_.begin() ? 0 : std::prev(it)->first;
  }
  // The version index at `path`: the one the trusted record names (`want`),
  // signed by a threshold of the release keys, naming exactly `versions`.
  // Accepted, it binds the manifests.
  bool AcceptIndex(const std::string& path, const manifest::FileDigest& want, const std::vector<std::int32_t>& versions,
                   const std::vector<crypto::PublicKey>& keys, int threshold);

  // The manifest of `version`, read from `manifest_path`; with `list_path`
  // the list file it must vouch for. A manifest already accepted for the
  // version is replaced only by one that verifies as well.
  bool AcceptManifest(std::int32_t version, const std::string& manifest_path, const std::string& list_path);
  // A manifest already accepted (the newest one, fetched first) need not be
  // fetched again: the list is checked against it.
  bool HasManifest(std::int32_t version) const { return manifests_.count(version) != 0; }
  bool CheckList(std::int32_t version, const std::string& list_path);
  // The newest accepted version vouches for the delete list and the notes.
  bool CheckDeleteList(const std::string& path);
  bool CheckNotes(const std::string& path);
  // Every parsed row must be the manifest's row of the same number.
  bool BindRows(std::int32_t version, const std::vector<std::unique_ptr<PatchFileEntry>>& entries);
  bool CheckInstalledFile(const PatchFileEntry& entry, const std::string& path);
  // The checks of digests taken while the bytes were written (the archive
  // as it arrived, a file as it was extracted).
  bool CheckArchiveDigest(const PatchFileEntry& entry, const manifest::FileDigest& got);
  bool CheckInstalledDigest(const PatchFileEntry& entry, const manifest::FileDigest& got);
  // Without a refusal: true when `got` is the entry's archive by its manifest.
  bool ArchiveDigestMatches(const PatchFileEntry& entry, const manifest::FileDigest& got);
  // True when the file at `path` is the one the entry's row describes (the
  // size is compared before any hashing).
  bool InstalledFileMatches(const PatchFileEntry& entry, const std::string& path);
  // The archive's size from the manifest of `version`, row `row` (from 0);
  // false when no accepted manifest has it.
  bool ArchiveSize(std::int32_t version, std::int32_t row, std::uint64_t* size) const;
  // The installed file's size by the manifest; false when unknown.
  bool InstalledSize(const PatchFileEntry& entry, std::uint64_t* size);

  // The deltas the manifest of the entry's version binds to the file its
  // row installs, and that file's size and digest; false when there are
  // none (or no key).
  bool DeltasFor(const PatchFileEntry& entry, std::vector<manifest::DeltaBinding>* out, manifest::FileDigest* result);
  // The newest manifest accepted, or null.
  const manifest::Manifest* NewestManifest() const { return Newest(); }
  // Reads a manifest of `version` as AcceptManifest would, without keeping
  // it: only reads the verifier, so the plan's thread may ask it while the
  // transfers check theirs.
  bool ReadManifest(std::int32_t version, const std::string& text, manifest::Manifest* out, std::string* why) const;
  // The manifest accepted for `version`, or null.
  const manifest::Manifest* ManifestOf(std::int32_t version) const {
    auto it = manifests_.find(version);
    return it == manifests_.end() ? nullptr : &it->second;
  }

  // What the last refusal was about, for the log.
  const std::string& failure() const { return failure_; }

 private:
  const manifest::Manifest* Newest() const;
  const manifest::Row* RowOf(const PatchFileEntry& entry);
  static bool FileMatches(const std::string& path, const manifest::FileDigest& want);
  bool CheckFile(const std::string& path, const manifest::FileDigest& want, const std::string& what);
  bool CheckDigest(const manifest::FileDigest& got, const manifest::FileDigest& want, const std::string& what);
  bool Refuse(const std::string& why);
  bool ReadSigned(const std::string& text, std::int32_t version, manifest::Manifest* m, std::string* why) const;
  bool ReadBound(const std::string& text, std::int32_t version, manifest::Manifest* m, std::string* why) const;
  bool ReadCosigned(const std::string& text, const std::vector<crypto::PublicKey>& keys, int threshold,
                    std::int32_t version, manifest::Manifest* m, std::string* why) const;

  bool enabled_ = false;
  bool key_valid_ = false;
  crypto::PublicKey key_{};
  std::vector<crypto::PublicKey> release_keys_;
  int release_threshold_ = 1;
  std::map<std::int32_t, manifest::Manifest> manifests_;
  std::map<std::int32_t, manifest::FileDigest> bound_;
  bool bound_set_ = false;
  std::string failure_;
};
