/*
 * Signs lists/latest anew so that it names the newest version in the tree. WriteRecord takes the
 * versions from the tree's history, binds the newest through the digest of its manifest, and
 * carries the sequence and, unless new ones are given, the mirrors over from the old record. The
 * checks and the key come before the single write, so a failure in them leaves the old record
 * alone.
 */
#include "record_writer.h"

#include <filesystem>

#include "patch/manifest/manifest.h"
#include "patch/trust/record.h"
#include "patch/trust/text_fields.h"
#include "root_commands.h"
#include "signing.h"
#include "tree_history.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

// The record being replaced, read without its signatures being checked
// (it is the publisher's own): its sequence and mirrors carry on.
bool ReadOldRecord(const fs::path& path, trust::Record* old, std::string* error) {
  std::string text;
  // With no record to read, `old` keeps its default values and the new sequence counts on from
  // them. One that is read but does not parse is an error, because its sequence would be lost.
  if (!ReadPathFile(path, &text)) return true;
  std::string_view body;
  std::vector<trust::KeySignature> signatures;
  std::string why;
  if (trust::ParseRecord(text, old, &body, &signatures, &why)) return true;
  *error = Utf8Path(path) + " cannot be read (" + why + "); launchers that trusted it would refuse a new sequence";
  return false;
}

bool CheckMirrors(const std::vector<std::string>& mirrors, std::string* error) {
  for (const std::string& m : mirrors) {
    if (!trust::IsPlainBaseAddress(m)) {
      *error = "\"" + m + "\" is not a base address (http:// or https://, printable, no blanks)";
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ImmutableNoticePath(const std::string& name, int version) {
  return "notice/" + name + "." + std::to_string(version) + ".txt";
}

int WriteRecord(const RecordOptions& o, std::string* error) {
  if (o.expires_days < 1 || o.expires_days > 366) {
    *error = "--expires-days must be from 1 to 366";
    return 0;
  }
  TreeHistory history;
  if (!ReadTreeHistory(o.tree, &history, error)) return 0;
  if (history.lists.empty()) {
    *error = "the tree " + o.tree + " publishes no version yet";
    return 0;
  }
  fs::path lists = fs::u8path(o.tree) / "lists";
  trust::Record old, r;
  if (!ReadOldRecord(lists / "latest", &old, error)) return 0;
  r.newest = history.Newest();
  for (const auto& entry : history.lists) r.versions.push_back(entry.first);
  std::string manifest_text;
  if (!ReadPathFile(lists / (std::to_string(r.newest) + ".manifest"), &manifest_text)) {
    *error = "version " + std::to_string(r.newest) + " has no signed manifest (publish it with --sign-key)";
    return 0;
  }
  // The digest covers the whole text of the file, so a later change to the manifest calls for a
  // new record.
  r.newest_manifest = manifest::DigestOf(manifest_text);
  r.sequence = old.sequence + 1;
  r.issued = o.now;
  // Seven days add 604800 seconds: issued at 1000000, a record expires at 1604800.
  r.expires = o.now + static_cast<std::int64_t>(o.expires_days) * 24 * 60 * 60;
  r.root = NewestRootVersion(o.tree);
  r.mirrors = o.mirrors ? *o.mirrors : old.mirrors;
  // Mirrors carried over pass through the same check as new ones; an empty list is accepted.
  if (!CheckMirrors(r.mirrors, error)) return 0;
  crypto::SecretSeed seed{};
  if (!signing::ReadSecretKey(o.sign_key, &seed, error)) return 0;
  return WriteTreeFile(lists / "latest", trust::FormatSignedRecord(r, {seed}), error) ? 1 : 0;
}

}  // namespace patchset
