// How status shows a record's times: a UTC date in ISO 8601, and the time
// left (or gone) in the unit a publisher acts on.
#pragma once

#include <cstdint>
#include <string>

namespace patchset {

// "2027-01-09T10:00:00Z" for seconds since 1970-01-01 UTC.
std::string UtcDate(std::int64_t seconds);

// "expires in 6 days", "expires in 20 hours", "expired 3 days ago": days
// from two days on, hours below that, minutes below an hour.
std::string ExpiryDistance(std::int64_t expires, std::int64_t now);

}  // namespace patchset
