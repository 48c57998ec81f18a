#include "signed_publication.h"

#include <ctime>
#include <filesystem>

#include "index_writer.h"
#include "old_record.h"
#include "record_writer.h"
#include "signing.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {

bool PlanSignedPublication(const PatchSetOptions& o, const TreeHistory& history, SignedPublication* out,
                           std::string* error) {
  PublicationKeyFiles files;
  files.tree = o.tree;
  files.release.push_back(o.sign_key);
  files.release.insert(files.release.end(), o.cosign_keys.begin(), o.cosign_keys.end());
  files.timestamp = o.timestamp_keys;
  files.built_in_root = o.built_in_root;
  SignedPublication s;
  OldRecord old;
  std::vector<std::int32_t> versions;
  for (const auto& entry : history.lists) versions.push_back(entry.first);
  trust::VersionIndex earlier;
  if (!ReadPublicationKeys(files, &s.keys, error) || !ReadOldRecord(o.tree, &old, error) ||
      !IndexOfTree(o.tree, versions, &earlier, error))
    return false;
  versions.push_back(o.version);
  RecordTerms terms;
  terms.now = static_cast<std::int64_t>(std::time(nullptr));
  if (!NextRecord(old, versions, s.keys.root.version, terms, &s.record, error)) return false;
  *out = std::move(s);
  return true;
}

// The delete list and the notes get copies under names that never change
// meaning, which the version's manifest vouches for: a cache that keeps an
// old "notice/readme.txt" cannot set them against the manifest.
bool WriteSignedFiles(const PatchSetOptions& o, const SignedPublication& s, const PublishedVersion& v,
                      std::string* error) {
  const fs::path root = fs::u8path(o.tree);
  return signing::WriteManifest(o.tree, v, s.keys.release, error) &&
         WriteTreeFile(root / ImmutableNoticePath("delete", o.version), v.delete_list, error) &&
         WriteTreeFile(root / ImmutableNoticePath("readme", o.version), v.readme, error);
}

// The record is signed last: it names the version as the newest only once
// every file of it, and the index binding its manifest, are in place.
bool WriteIndexAndRecord(const std::string& tree, SignedPublication s, std::string* report, std::string* error) {
  trust::VersionIndex index;
  if (!IndexOfTree(tree, s.record.versions, &index, error) ||
      !WriteIndex(tree, index, s.keys.release, &s.record.index, error) ||
      !WriteRecord(tree, s.record, s.keys.timestamp, s.keys.built_in, error))
    return false;
  *report += RecordReport(s.record, true);
  return true;
}

}  // namespace patchset
