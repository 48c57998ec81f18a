// The publisher's side of the signed newest-version record: ROOT/lists/latest
// signed anew for the versions the tree publishes, with a sequence one above
// the record it replaces, naming the tree's newest root and the version
// index. Every signed publication writes it last, "refresh" signs it again
// before it expires, and "rotate" hands it to a new root.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "old_record.h"
#include "patch/trust/record.h"
#include "patch/trust/root.h"

namespace patchset {

inline constexpr int kDefaultExpiryDays = 7;

struct RecordTerms {
  int expires_days = kDefaultExpiryDays;
  // The mirror bases, in the order launchers try them; unset keeps the
  // ones of the record being replaced.
  std::optional<std::vector<std::string>> mirrors;
  std::int64_t now = 0;  // signing time, seconds since 1970 UTC
  // The record goes to other timestamp keys, under which launchers start
  // the sequence afresh: an exhausted one starts again at 1.
  bool new_timestamp_keys = false;
};

// The record after `old` for `versions` (ascending, the last the newest)
// under root `root`, its index still to be set: worked out before anything
// is written. False with the reason.
bool NextRecord(const OldRecord& old, const std::vector<std::int32_t>& versions, std::uint32_t root,
                const RecordTerms& terms, trust::Record* out, std::string* error);

// Writes lists/latest signed by `seeds`, once the tree with it passes the
// check a first-run launcher built with root `built_in` makes (refused with
// the problems otherwise, nothing written).
bool WriteRecord(const std::string& tree, const trust::Record& record, const std::vector<crypto::SecretSeed>& seeds,
                 const trust::Root& built_in, std::string* error);

// "lists/latest signed: sequence 5, newest 104, root 2, version index
// lists/index/<sha256> (new)", or "(kept)".
std::string RecordReport(const trust::Record& record, bool new_index);

// The versions the tree publishes (every lists/N), ascending; false when
// there is none yet.
bool TreeVersions(const std::string& tree, std::vector<std::int32_t>* out, std::string* error);

// The immutable copies of the delete list and the notes that a launcher
// with the key fetches for version `version`: notice/delete.<N>.txt and
// notice/readme.<N>.txt.
std::string ImmutableNoticePath(const std::string& name, int version);

}  // namespace patchset
