/*
 * Turns the record a tree already has into the next one and writes it to lists/latest.
 * TreeVersions collects the published versions and refuses a tree with a stopped publication,
 * NextRecord builds the new record in memory from them, and WriteRecord signs, checks and stores
 * it. The caller has to set the record's index between those last two steps, because NextRecord
 * leaves it empty. Failures come back as false with the reason in `error`.
 */
#include "record_writer.h"

#include <filesystem>
#include <limits>

#include "check/record_gate.h"
#include "patch/trust/text_fields.h"
#include "patch/trust/version_index.h"
#include "tree_history.h"
#include "tree_writer.h"
#include "unfinished_publication.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

bool CheckMirrors(const std::vector<std::string>& mirrors, std::string* error) {
  for (const std::string& m : mirrors) {
    if (!trust::IsPlainBaseAddress(m)) {
      *error = "\"" + m + "\" is not a base address (http:// or https://, printable, no blanks)";
      return false;
    }
  }
  return true;
}

// Counting on takes precedence over starting afresh: an old sequence of 41 gives 42 even with new
// timestamp keys. Only at the limit does `new_keys` matter, giving 1 with it and a refusal
// without.
bool NextSequence(const OldRecord& old, bool new_keys, std::uint64_t* out, std::string* error) {
  // At most 2^63-1, the highest a signed 64-bit number holds: no reader of
  // the record, whichever integer it takes the field into, sees it wrap.
  if (old.sequence < static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    *out = old.sequence + 1;
    return true;
  }
  if (new_keys) {
    *out = 1;
    return true;
  }
  *error = "the replaced record's sequence " + std::to_string(old.sequence) +
           " is at or above 9223372036854775807, the highest a record may carry: rotate to new timestamp keys to "
           "start afresh";
  return false;
}

}  // namespace

std::string ImmutableNoticePath(const std::string& name, int version) {
  return "notice/" + name + "." + std::to_string(version) + ".txt";
}

std::string RecordReport(const trust::Record& record, bool new_index) {
  return "lists/latest signed: sequence " + std::to_string(record.sequence) + ", newest " +
         std::to_string(record.newest) + ", root " + std::to_string(record.root) + ", version index lists/" +
         trust::IndexName(record.index.sha256) + (new_index ? " (new)" : " (kept)") + "\n";
}

bool TreeVersions(const std::string& tree, std::vector<std::int32_t>* out, std::string* error) {
  TreeHistory history;
  UnfinishedPublication unfinished;
  // The chain stops at the first failure, so ClearIfPublished works on the state ReadUnfinished
  // has just filled in, and `unfinished.present` is tested only after it has run.
  if (!ReadTreeHistory(tree, &history, error) || !ReadUnfinished(tree, &unfinished, error) ||
      !ClearIfPublished(tree, &unfinished, error))
    return false;
  // A record over a stopped publication would name a version whose
  // notices are half written.
  if (unfinished.present) {
    *error = UnfinishedRefusal(unfinished);
    return false;
  }
  // `out` is emptied only once the tree is known to be usable; an earlier refusal leaves the
  // caller's vector as it was.
  out->clear();
  for (const auto& entry : history.lists) out->push_back(entry.first);
  if (!out->empty()) return true;
  *error = "the tree " + tree + " publishes no version yet";
  return false;
}

bool NextRecord(const OldRecord& old, const std::vector<std::int32_t>& versions, std::uint32_t root,
                const RecordTerms& terms, trust::Record* out, std::string* error) {
  if (terms.expires_days < 1 || terms.expires_days > 366) {
    *error = "--expires-days must be from 1 to 366";
    return false;
  }
  trust::Record r;
  r.versions = versions;
  // `versions` must not be empty, since back() has no meaning then; TreeVersions meets this by
  // refusing a tree without versions.
  r.newest = versions.back();
  r.issued = terms.now;
  // The cast makes the whole product 64-bit. The default of 7 days adds 604800 seconds.
  r.expires = terms.now + static_cast<std::int64_t>(terms.expires_days) * 24 * 60 * 60;
  r.root = root;
  // An empty list given in the terms still replaces the old mirrors; only an unset one keeps them.
  // Inherited mirrors go through CheckMirrors again like new ones.
  r.mirrors = terms.mirrors ? *terms.mirrors : old.mirrors;
  if (!CheckMirrors(r.mirrors, error) || !NextSequence(old, terms.new_timestamp_keys, &r.sequence, error))
    return false;
  *out = std::move(r);
  return true;
}

bool WriteRecord(const std::string& tree, const trust::Record& record, const std::vector<crypto::SecretSeed>& seeds,
                 const trust::Root& built_in, std::string* error) {
  const std::string text = trust::FormatSignedRecord(record, seeds);
  if (text.size() > trust::kRecordLimit) {
    *error = "the record would be " + std::to_string(text.size()) + " bytes, above the " +
             std::to_string(trust::kRecordLimit) + " launchers take";
    return false;
  }
  // The check runs on the exact text about to be written, at the record's own issue time, and &&
  // keeps lists/latest untouched when it fails.
  return check::TreePassesWith(tree, text, built_in, record.issued, error) &&
         WriteTreeFile(fs::u8path(tree) / "lists" / "latest", text, error);
}

}  // namespace patchset
