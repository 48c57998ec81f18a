// When a verified version record may be acted on, against what this
// launcher trusted before: a record may only move forward (sequence and
// newest version never go back, and one sequence never stands for two
// texts), never below the installed client, and never once it has expired.
// The time is the later of the clock and the newest issue time seen, so a
// clock set back does not bring an expired record back to life.
#pragma once

#include <cstdint>
#include <string>

#include "patch/trust/record.h"
#include "patch/trust/record_state.h"

namespace trust {

// How long after its expiry a record still counts: room for clocks that
// run a little behind.
inline constexpr std::int64_t kExpiryGraceSeconds = 2 * 60 * 60;

struct RecordCheck {
  const Record* record = nullptr;
  crypto::Sha256Digest bytes{};       // SHA-256 of the record's whole text
  const State* state = nullptr;
  std::int32_t installed = 0;        // the client's version
  bool installed_known = true;       // false: the version file could not be read
  std::int64_t now = 0;              // the clock, seconds since 1970 UTC
};

// 1 the record may be acted on; 0 refused with the reason.
int CheckRecord(const RecordCheck& c, std::string* why);

// The state after acting on the record (mirrors, highest values).
State Advance(const State& s, const Record& r, const crypto::Sha256Digest& bytes);

}  // namespace trust
