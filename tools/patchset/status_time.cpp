#include "status_time.h"

#include <cstdio>

namespace patchset {
namespace {

// The civil date of a day count since 1970-01-01 (proleptic Gregorian),
// worked out without the C library's time zone state, the same on every
// platform the tool builds for.
void CivilDate(std::int64_t days, std::int64_t* year, unsigned* month, unsigned* day) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *day = doy - (153 * mp + 2) / 5 + 1;
  *month = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<std::int64_t>(yoe) + era * 400 + (*month <= 2 ? 1 : 0);
}

std::string Count(std::int64_t n, const char* unit) {
  return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

std::string Span(std::int64_t seconds) {
  if (seconds >= 2 * 86400) return Count(seconds / 86400, "day");
  if (seconds >= 3600) return Count(seconds / 3600, "hour");
  return Count(seconds / 60, "minute");
}

}  // namespace

std::string UtcDate(std::int64_t seconds) {
  std::int64_t days = seconds / 86400, rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  CivilDate(days, &year, &month, &day);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02d:%02d:%02dZ", static_cast<long long>(year), month, day,
                static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return text;
}

std::string ExpiryDistance(std::int64_t expires, std::int64_t now) {
  if (expires >= now) return "expires in " + Span(expires - now);
  return "expired " + Span(now - expires) + " ago";
}

}  // namespace patchset
