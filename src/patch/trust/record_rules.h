// When a verified version record may be acted on, against what this
// launcher trusted before: a record may only move forward (sequence and
// newest version never go back, and one sequence never stands for two
// texts), never below the installed client, and never once it has expired.
// The time is the later of the clock and the newest issue time seen, so a
// clock set back does not bring an expired record back to life; an issue
// time counts for at most a day ahead of the clock, so a record signed on
// a machine whose clock ran fast (or by a stolen key) cannot make every
// honest record after it look expired.
#pragma once

#include <cstdint>
#include <string>

#include "patch/trust/record.h"
#include "patch/trust/record_state.h"

namespace trust {

// How long after its expiry a record still counts: room for clocks that
// run a little behind.
inline constexpr std::int64_t kExpiryGraceSeconds = 2 * 60 * 60;
// How far ahead of the clock an issue time is believed.
inline constexpr std::int64_t kIssuedLeadSeconds = 24 * 60 * 60;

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

// The state after acting on the record (mirrors, highest values) at `now`.
State Advance(const State& s, const Record& r, const crypto::Sha256Digest& bytes, std::int64_t now);

// The state as records signed by the timestamp keys `keys` (see RoleDigest)
// see it: what other keys vouched for (sequence, record, newest, issue time)
// starts afresh, so rotating the timestamp keys undoes a fast-forward.
State UnderKeys(const State& s, const crypto::Sha256Digest& keys);

// True when the refusal of `c` is about time alone and the clock lies far
// past the record's validity: the player's clock is the likelier culprit.
bool ClockFarOff(const RecordCheck& c);

}  // namespace trust
