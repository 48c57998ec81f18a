// The publisher's side of the signed newest-version record: ROOT/lists/latest
// signed anew for the newest version the tree publishes, with a sequence
// one above the record it replaces. Every signed publication writes it, and
// "tolmark-patchset refresh" signs it again before it expires.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace patchset {

inline constexpr int kDefaultExpiryDays = 7;

struct RecordOptions {
  std::string tree;
  std::string sign_key;  // secret key file
  int expires_days = kDefaultExpiryDays;
  // The mirror bases, in the order launchers try them; unset keeps the
  // ones of the record being replaced.
  std::optional<std::vector<std::string>> mirrors;
  std::int64_t now = 0;  // signing time, seconds since 1970 UTC
};

// 1 written; 0 with `error` (nothing written).
int WriteRecord(const RecordOptions& options, std::string* error);

// The immutable copies of the delete list and the notes that a launcher
// with the key fetches for version `version`: notice/delete.<N>.txt and
// notice/readme.<N>.txt.
std::string ImmutableNoticePath(const std::string& name, int version);

}  // namespace patchset
