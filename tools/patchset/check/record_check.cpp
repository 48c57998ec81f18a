/*
 * Checks lists/latest against the top root of the chain and words its expiry as advice to the
 * publisher. Verification comes first; when it fails, the problem is noted and the text is parsed
 * without it, so the rules and the expiry still have a record to work on. Only text that cannot be
 * read or parsed yields no record. The time comes from the caller, so the tests here all use one
 * moment.
 */
#include "record_check.h"

#include <ctime>

#include "file_checks.h"
#include "patch/trust/record_rules.h"
#include "patch/trust/record_state.h"

namespace patchset::check {
namespace {

constexpr char kRecordPath[] = "lists/latest";

void CheckExpiry(Findings& f, const trust::Record& r, std::int64_t now) {
  // The second named by expires already counts as expired. The grace includes its last second: at
  // expires plus the grace the record is still taken, one second later it is refused.
  if (now < r.expires) return;
  const bool taken = now <= r.expires + trust::kExpiryGraceSeconds;
  f.Problem(kRecordPath, "expired at " + UtcText(r.expires) +
                             (taken ? " (launchers take it for two hours past that; run refresh now)"
                                    : "; launchers refuse it: run refresh"));
}

// The launcher's rules against a launcher that trusted nothing yet; the
// expiry is told above in the publisher's words.
void CheckRules(Findings& f, const std::string& text, const trust::Record& r, std::int64_t now) {
  trust::State empty;
  trust::RecordCheck c;
  // The check holds pointers to the record and the local state, so both must live until
  // CheckRecord returns.
  c.record = &r;
  c.bytes = crypto::Sha256Of(text);
  c.state = &empty;
  c.installed = 0;
  c.now = now;
  std::string why;
  // Once now reaches r.expires a refusal is not reported here, because CheckExpiry adds its own
  // line and the expiry would be told twice.
  if (!trust::CheckRecord(c, &why) && now < r.expires) f.Problem(kRecordPath, why);
  // The empty test comes first, since back() needs at least one version.
  if (r.versions.empty() || r.versions.back() != r.newest)
    f.Problem(kRecordPath, "names " + std::to_string(r.newest) + " as the newest version, not the last it lists");
}

}  // namespace

std::string UtcText(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  // gmtime hands out shared storage, so the result is formatted at once, before another call can
  // overwrite it. It gives null for a time it cannot represent, and the bare seconds are returned
  // then. For 0 the text is "1970-01-01 00:00 UTC".
  const std::tm* tm = std::gmtime(&t);
  if (!tm) return std::to_string(seconds);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", tm);
  return text;
}

std::optional<trust::Record> CheckRecordFile(Findings& f, const trust::RootChain& chain, std::int64_t now) {
  std::string text, why;
  if (!ReadSmall(f, kRecordPath, trust::kRecordLimit, &text)) return std::nullopt;
  const trust::Root& root = chain.Top();
  trust::Record r;
  if (!trust::ReadVerifiedRecord(text, root.timestamp.keys, root.timestamp.threshold, &r, &why)) {
    f.Problem(kRecordPath, why + " (the timestamp keys of root " + std::to_string(root.version) +
                               ", the newest root a launcher reaches)");
    std::string_view body;
    std::vector<trust::KeySignature> signatures;
    if (!trust::ParseRecord(text, &r, &body, &signatures, &why)) return std::nullopt;
  }
  if (r.root > root.version)
    f.Problem(kRecordPath, "names root " + std::to_string(r.root) + "; the newest root a launcher reaches is " +
                               std::to_string(root.version));
  CheckRules(f, text, r, now);
  CheckExpiry(f, r, now);
  return r;
}

}  // namespace patchset::check
