/*
 * Decides whether downloaded and installed files are the ones a signed manifest describes. A key
 * is set first; AcceptIndex may then bind versions to manifest digests, and AcceptManifest parses
 * a manifest and keeps it in a map by version. BindRows ties the parsed list rows to the
 * manifest's rows, after which an entry's version and row number lead through RowOf to the
 * expected sizes and digests. The Accept, Check and Bind steps pass when no key is set and
 * otherwise leave their reason for refusing in failure_. The Matches and size queries only answer
 * yes or no and leave failure_ alone.
 */
#include "patch/manifest/patch_verifier.h"

#include <algorithm>

#include "patch/manifest/file_digest.h"
#include "patch/paths/patch_paths.h"
#include "patch/trust/signed_text.h"
#include "patch/trust/version_index.h"

namespace {

// Builds the path in the form the manifest uses, relative to the file base, so BindRows can
// compare plain strings. One leading slash is dropped: a folder "/data/" with archive "A.ZIP"
// gives "data/a.zip".
std::string ArchivePathOf(const PatchFileEntry& e) {
  std::string path = patchpath::ToSlashes(e.folder) + patchpath::ToLowerAnsi(e.archiveName);
  return path.empty() || path[0] != '/' ? path : path.substr(1);
}

std::string FilePathOf(const PatchFileEntry& e) { return patchpath::FolderPart(e.folder) + e.fileName; }

}  // namespace

// Accepted manifests and index bindings rest on the key, so a new key drops them all. Pointers
// handed out earlier by NewestManifest or ManifestOf are invalid after this call. Release keys are
// kept separately and stay as they were.
void PatchVerifier::SetPublicKey(const std::string& hex) {
  enabled_ = !hex.empty();
  key_valid_ = enabled_ && crypto::FromHex(hex, &key_);
  manifests_.clear();
  bound_.clear();
  bound_set_ = false;
  failure_.clear();
}

// Returns false in every case, so a check can record its reason and fail in one statement. A later
// success does not clear the text; it is meaningful only right after a refusal.
bool PatchVerifier::Refuse(const std::string& why) {
  failure_ = why;
  return false;
}

// The manifest is stored only after its own check and the list check have passed, so a refusal
// leaves a manifest accepted earlier for this version in place.
bool PatchVerifier::AcceptManifest(std::int32_t version, const std::string& manifest_path,
                                   const std::string& list_path) {
  if (!enabled_) return true;
  const std::string name = "the manifest of version " + std::to_string(version);
  if (!key_valid_) return Refuse("the deployment's public key is malformed");
  std::string text;
  if (!manifest::ReadSmallFile(manifest_path, kManifestLimit, &text)) return Refuse(name + " is missing or too large");
  manifest::Manifest m;
  std::string why;
  const bool read = bound_set_ ? ReadBound(text, version, &m, &why) : ReadSigned(text, version, &m, &why);
  if (!read) return Refuse(name + ": " + why);
  // An empty list_path accepts the manifest alone; its list can be checked later with CheckList.
  if (!list_path.empty() && !CheckFile(list_path, m.list, "the list of version " + std::to_string(version)))
    return false;
  manifests_[version] = std::move(m);
  return true;
}

// Fails without a key, where the Check methods pass, because there would be no verified manifest
// to put in `out`. The reason goes to `why` and not to failure_, which keeps the call free of
// writes to the verifier.
bool PatchVerifier::ReadManifest(std::int32_t version, const std::string& text, manifest::Manifest* out,
                                 std::string* why) const {
  if (!enabled_ || !key_valid_) {
    *why = enabled_ ? "the deployment's public key is malformed" : "the patch set is not signed";
    return false;
  }
  return bound_set_ ? ReadBound(text, version, out, why) : ReadSigned(text, version, out, why);
}

// One signature line names no key and counts for whichever release key it
// verifies under, so it meets a threshold of one. Where more must sign, the
// manifest carries a line per key ("signature <key> <signature>"), each
// key counted once.
bool PatchVerifier::ReadSigned(const std::string& text, std::int32_t version, manifest::Manifest* m,
                               std::string* why) const {
  // Release keys replace the deployment's key rather than add to it; key_ counts only while none
  // are set.
  const std::vector<crypto::PublicKey> keys = release_keys_.empty() ? std::vector<crypto::PublicKey>{key_} : release_keys_;
  const int threshold = release_keys_.empty() ? 1 : release_threshold_;
  if (threshold <= 1) {
    // Each key is tried against the plain one-signature form. When all fail, `why` holds the last
    // key's reason and the text is still tried below in the form with a line per key.
    for (const crypto::PublicKey& k : keys)
      if (manifest::ReadVerified(text, k, version, m, why)) return true;
  }
  return ReadCosigned(text, keys, threshold, version, m, why);
}

bool PatchVerifier::AcceptIndex(const std::string& path, const manifest::FileDigest& want,
                                const std::vector<std::int32_t>& versions, const std::vector<crypto::PublicKey>& keys,
                                int threshold) {
  if (!enabled_) return true;
  std::string text;
  if (!manifest::ReadSmallFile(path, trust::kIndexLimit, &text)) return Refuse("the version index is missing or too large");
  // The digest covers the whole text and is compared before any parsing, so an index other than
  // the named one never reaches the signature check.
  if (!(manifest::DigestOf(text) == want)) return Refuse("the version index is not the one the version record names");
  trust::VersionIndex index;
  std::string why;
  if (!trust::ReadVerifiedIndex(text, keys, threshold, &index, &why)) return Refuse(why);
  // The lists are compared element by element, so the same versions in another order are refused
  // too. Binding comes last: a refused index changes no bindings.
  if (index.Versions() != versions) return Refuse("the version index and the version record name different versions");
  std::map<std::int32_t, manifest::FileDigest> bound(index.manifests.begin(), index.manifests.end());
  BindManifests(std::move(bound));
  return true;
}

// The index vouches for the whole file, signature lines included, so the
// body is read without checking them again.
bool PatchVerifier::ReadBound(const std::string& text, std::int32_t version, manifest::Manifest* m,
                              std::string* why) const {
  auto it = bound_.find(version);
  if (it == bound_.end()) {
    *why = "the version index names no manifest of this version";
    return false;
  }
  if (!(manifest::DigestOf(text) == it->second)) {
    *why = "it is not the manifest the version index names (size or SHA-256 differs)";
    return false;
  }
  // The search stops at the newline before the first signature line, and end + 1 keeps that
  // newline in the body: in "a\nsignature\t..." end is 1 and the body is "a\n". The npos test must
  // come first, since npos + 1 wraps to 0.
  std::size_t end = text.find("\nsignature\t");
  manifest::Manifest read;
  if (end == std::string::npos || !manifest::ParseBody(std::string_view(text).substr(0, end + 1), &read, why))
    return false;
  // The digest ties the text to the version asked for; the number inside the body must agree as
  // well. Parsing into a local leaves *m untouched on refusal.
  if (read.version != version) {
    *why = "the manifest names version " + std::to_string(read.version) + ", not " + std::to_string(version);
    return false;
  }
  *m = std::move(read);
  return true;
}

bool PatchVerifier::ReadCosigned(const std::string& text, const std::vector<crypto::PublicKey>& keys, int threshold,
                                 std::int32_t version, manifest::Manifest* m, std::string* why) const {
  std::string_view body;
  std::vector<trust::KeySignature> signatures;
  std::string reason;
  // A single-signature manifest that failed above keeps that reason.
  if (!trust::SplitSigned(text, &body, &signatures, &reason)) {
    if (threshold > 1) *why = "the manifest is not signed by the " + std::to_string(threshold) + " release keys it needs";
    return false;
  }
  int signers = trust::CountSigners(body, signatures, keys);
  // A threshold of zero or less still needs one signer: with threshold 0 and no valid signature, 0
  // < 1 refuses. The body is parsed only after this test.
  if (signers < std::max(threshold, 1)) {
    *why = "the manifest is signed by " + std::to_string(signers) + " of the " + std::to_string(std::max(threshold, 1)) +
           " release keys it needs";
    return false;
  }
  manifest::Manifest read;
  if (!manifest::ParseBody(body, &read, why)) return false;
  if (read.version != version) {
    *why = "the manifest names version " + std::to_string(read.version) + ", not " + std::to_string(version);
    return false;
  }
  *m = std::move(read);
  return true;
}

bool PatchVerifier::CheckList(std::int32_t version, const std::string& list_path) {
  if (!enabled_) return true;
  auto it = manifests_.find(version);
  if (it == manifests_.end()) return Refuse("no manifest vouches for the list of version " + std::to_string(version));
  return CheckFile(list_path, it->second.list, "the list of version " + std::to_string(version));
}

// The map is ordered by version, so this is the highest number and not the last one accepted:
// after accepting 12 and then 9 it is still 12. The delete list and notes are therefore judged by
// whichever version is highest at the time of the call.
const manifest::Manifest* PatchVerifier::Newest() const {
  return manifests_.empty() ? nullptr : &manifests_.rbegin()->second;
}

bool PatchVerifier::CheckDeleteList(const std::string& path) {
  if (!enabled_) return true;
  const manifest::Manifest* m = Newest();
  if (!m) return Refuse("no manifest vouches for the delete list");
  return CheckFile(path, m->delete_list, "the delete list");
}

bool PatchVerifier::CheckNotes(const std::string& path) {
  if (!enabled_) return true;
  const manifest::Manifest* m = Newest();
  if (!m) return Refuse("no manifest vouches for the patch notes");
  return CheckFile(path, m->readme, "the patch notes");
}

// RowOf later finds a row by number alone, so this comparison is what shows that numbers in the
// list and in the manifest mean the same file. Entries must be in list order, listed-only rows
// included.
bool PatchVerifier::BindRows(std::int32_t version, const std::vector<std::unique_ptr<PatchFileEntry>>& entries) {
  if (!enabled_) return true;
  auto it = manifests_.find(version);
  if (it == manifests_.end()) return Refuse("no manifest vouches for the list of version " + std::to_string(version));
  const std::vector<manifest::Row>& rows = it->second.rows;
  const std::string name = "the list of version " + std::to_string(version);
  if (rows.size() != entries.size()) return Refuse(name + " and its manifest name different numbers of rows");
  for (size_t i = 0; i < rows.size(); ++i) {
    const PatchFileEntry& e = *entries[i];
    bool installs = !e.IsListedOnly();
    // The installed path is compared only for rows that install. The message counts from 1, so
    // index 0 is reported as row 1.
    if (rows[i].archive_path != ArchivePathOf(e) || rows[i].installs != installs ||
        (installs && rows[i].file_path != FilePathOf(e)))
      return Refuse(name + ": row " + std::to_string(i + 1) + " differs from its manifest");
  }
  return true;
}

// Needs entry.version and entry.listRow to be set; MakeResultList_NecessaryFile fills in the
// version of wanted entries. The pointer lies inside the stored manifest and is lost when that
// version is accepted again or the key is set anew.
const manifest::Row* PatchVerifier::RowOf(const PatchFileEntry& entry) {
  auto it = manifests_.find(entry.version);
  if (it == manifests_.end() || entry.listRow < 0 ||
      static_cast<size_t>(entry.listRow) >= it->second.rows.size())
    return nullptr;
  return &it->second.rows[static_cast<size_t>(entry.listRow)];
}

// Without an installing row, both outputs stay untouched. With one, `result` is filled even when
// no delta matches and the return is false. Deltas keep the manifest's order.
bool PatchVerifier::DeltasFor(const PatchFileEntry& entry, std::vector<manifest::DeltaBinding>* out,
                              manifest::FileDigest* result) {
  const manifest::Row* row = enabled_ ? RowOf(entry) : nullptr;
  if (!row || !row->installs) return false;
  out->clear();
  for (const manifest::DeltaBinding& d : manifests_.at(entry.version).deltas) {
    if (d.file_path == row->file_path) out->push_back(d);
  }
  *result = row->file;
  return !out->empty();
}

bool PatchVerifier::CheckInstalledFile(const PatchFileEntry& entry, const std::string& path) {
  if (!enabled_) return true;
  manifest::FileDigest got;
  if (!manifest::DigestFile(path, &got)) return Refuse("the file " + FilePathOf(entry) + " cannot be read");
  return CheckInstalledDigest(entry, got);
}

bool PatchVerifier::CheckArchiveDigest(const PatchFileEntry& entry, const manifest::FileDigest& got) {
  if (!enabled_) return true;
  const manifest::Row* row = RowOf(entry);
  if (!row) return Refuse(std::string("no manifest row vouches for the archive ") + entry.archiveName);
  return CheckDigest(got, row->archive, std::string("the archive ") + entry.archiveName);
}

bool PatchVerifier::CheckInstalledDigest(const PatchFileEntry& entry, const manifest::FileDigest& got) {
  if (!enabled_) return true;
  const manifest::Row* row = RowOf(entry);
  // A listed-only row vouches for its archive but never for an installed file.
  if (!row || !row->installs) return Refuse(std::string("no manifest row vouches for the file ") + entry.fileName);
  return CheckDigest(got, row->file, std::string("the file ") + FilePathOf(entry));
}

// Without a key no manifest is stored, so RowOf gives null and the answer is false, where
// CheckArchiveDigest would pass.
bool PatchVerifier::ArchiveDigestMatches(const PatchFileEntry& entry, const manifest::FileDigest& got) {
  const manifest::Row* row = RowOf(entry);
  return row && row->archive == got;
}

bool PatchVerifier::InstalledFileMatches(const PatchFileEntry& entry, const std::string& path) {
  const manifest::Row* row = RowOf(entry);
  if (!row || !row->installs) return false;
  return FileMatches(path, row->file);
}

// The size is compared first, so a file of another length is never hashed.
bool PatchVerifier::FileMatches(const std::string& path, const manifest::FileDigest& want) {
  std::int64_t size = manifest::FileSize(path);
  // The negative size of a failed query is ruled out before the cast, which would turn it into a
  // huge number.
  if (size < 0 || static_cast<std::uint64_t>(size) != want.size) return false;
  manifest::FileDigest got;
  return manifest::DigestFile(path, &got) && got == want;
}

// Takes plain numbers because MeasureArchive asks with the list's version and its loop index.
// False sends it to measure the address over the network instead.
bool PatchVerifier::ArchiveSize(std::int32_t version, std::int32_t row, std::uint64_t* size) const {
  auto it = manifests_.find(version);
  if (it == manifests_.end() || row < 0 || static_cast<size_t>(row) >= it->second.rows.size()) return false;
  *size = it->second.rows[static_cast<size_t>(row)].archive.size;
  return true;
}

bool PatchVerifier::InstalledSize(const PatchFileEntry& entry, std::uint64_t* size) {
  const manifest::Row* row = RowOf(entry);
  if (!row || !row->installs) return false;
  *size = row->file.size;
  return true;
}

bool PatchVerifier::CheckFile(const std::string& path, const manifest::FileDigest& want, const std::string& what) {
  manifest::FileDigest got;
  if (!manifest::DigestFile(path, &got)) return Refuse(what + " cannot be read");
  return CheckDigest(got, want, what);
}

bool PatchVerifier::CheckDigest(const manifest::FileDigest& got, const manifest::FileDigest& want,
                                const std::string& what) {
  // Both digests are already complete here; the size goes first because it gives the more telling
  // message, such as "the delete list has 10 bytes; its manifest says 12".
  if (got.size != want.size)
    return Refuse(what + " has " + std::to_string(got.size) + " bytes; its manifest says " +
                  std::to_string(want.size));
  if (got.sha256 != want.sha256) return Refuse(what + " does not match the SHA-256 of its manifest");
  return true;
}
