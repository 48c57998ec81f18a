// The version record a new one replaces, read without its signatures being
// checked (it is the publisher's own): its sequence and mirrors carry on,
// and the version index it names may stay. A tree published before version
// indexes existed holds a record of format 1 (a "manifest" line where the
// "index" line is now), read for its sequence and mirrors alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "patch/manifest/manifest.h"

namespace patchset {

struct OldRecord {
  bool present = false;  // false: the tree has no lists/latest yet
  std::uint64_t sequence = 0;
  std::int32_t newest = 0;  // 0 in format 1, which is not read for it
  std::vector<std::string> mirrors;
  std::optional<manifest::FileDigest> index;  // unset in format 1
};

// 1 with `out` (a missing record leaves it empty); 0 with `error` when the
// record cannot be read, since launchers that trusted it would refuse a new
// sequence worked out without it.
int ReadOldRecord(const std::string& tree, OldRecord* out, std::string* error);

}  // namespace patchset
