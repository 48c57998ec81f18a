/*
 * Judges a verified record against the stored State and works out the State that follows.
 * CheckRecord runs its three tests in order, and the first to fail writes the reason. Nothing here
 * alters its inputs: Advance and UnderKeys return a changed copy, which counts only once the
 * caller keeps it.
 */
#include "patch/trust/record_rules.h"

#include <algorithm>

namespace trust {
namespace {

std::string Num(long long v) { return std::to_string(v); }

bool Refuse(std::string* why, const std::string& text) {
  *why = text;
  return false;
}

bool MovesForward(const Record& r, const State& s, const crypto::Sha256Digest& bytes, std::string* why) {
  if (r.sequence < s.sequence)
    return Refuse(why, "the version record's sequence " + Num(r.sequence) + " is below " + Num(s.sequence) +
                           ", the highest already trusted (an old record replayed)");
  // The same record read again passes, since its digest matches the stored one.
  if (r.sequence == s.sequence && bytes != s.record)
    return Refuse(why, "the version record's sequence " + Num(r.sequence) + " stands for another record already");
  if (r.newest < s.newest)
    return Refuse(why, "the version record names version " + Num(r.newest) + " as the newest, below " +
                           Num(s.newest) + " already trusted");
  return true;
}

bool NotBelowInstalled(const RecordCheck& c, std::string* why) {
  if (!c.installed_known || c.record->newest >= c.installed) return true;
  return Refuse(why, "the version record names version " + Num(c.record->newest) +
                         " as the newest, below the installed version " + Num(c.installed) +
                         " (a client is never taken back)");
}

// With now 1000 and issued 200000 this gives 87400, the clock plus a day.
std::int64_t BelievedIssue(std::int64_t issued, std::int64_t now) { return std::min(issued, now + kIssuedLeadSeconds); }

std::int64_t EffectiveNow(const RecordCheck& c) {
  return std::max({c.now, c.state->issued, BelievedIssue(c.record->issued, c.now)});
}

bool NotExpired(const RecordCheck& c, std::string* why) {
  std::int64_t now = EffectiveNow(c);
  // The last second counts: a record expiring at 10000 passes up to 17200.
  if (now <= c.record->expires + kExpiryGraceSeconds) return true;
  return Refuse(why, "the version record expired at " + Num(c.record->expires) + " (time now " + Num(now) + ")");
}

}  // namespace

int CheckRecord(const RecordCheck& c, std::string* why) {
  return MovesForward(*c.record, *c.state, c.bytes, why) && NotBelowInstalled(c, why) && NotExpired(c, why) ? 1 : 0;
}

State Advance(const State& s, const Record& r, const crypto::Sha256Digest& bytes, std::int64_t now) {
  State next = s;
  next.sequence = r.sequence;
  next.record = bytes;
  next.newest = std::max(s.newest, r.newest);
  // The capped time is stored, not the claimed one, so one record far ahead of the clock cannot
  // raise later EffectiveNow results by more than the lead.
  next.issued = std::max(s.issued, BelievedIssue(r.issued, now));
  next.root = std::max(s.root, r.root);
  next.mirrors = r.mirrors;
  return next;
}

State UnderKeys(const State& s, const crypto::Sha256Digest& keys) {
  State next = s;
  next.keys = keys;
  next.keys_known = true;
  // Unknown keys restart the counters even if the digests match. Root, installed and mirrors
  // survive the restart.
  if (s.keys_known && s.keys == keys) return next;
  next.sequence = 0;
  next.record = {};
  next.newest = 0;
  next.issued = 0;
  return next;
}

// A day past the grace: a missed refresh of a few hours is the publisher's,
// a clock a month ahead the player's.
bool ClockFarOff(const RecordCheck& c) {
  // This reads the raw clock, not EffectiveNow, so a stored issue time cannot be mistaken for a
  // wrong clock. The limit is 7200 + 86400 = 93600 seconds past expiry.
  return c.now > c.record->expires + kExpiryGraceSeconds + kIssuedLeadSeconds;
}

}  // namespace trust
