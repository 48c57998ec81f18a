// When a verified record may be acted on: one table of what a launcher has
// trusted before, the record it is served, the installed version and the
// clock, against what must happen.
#include <gtest/gtest.h>

#include "patch/trust/record_rules.h"
#include "trust_fixtures.h"

namespace {

using trusttest::SampleRecord;

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 24 * kHour;

struct Case {
  const char* label;
  trust::State state;
  trust::Record record;
  std::int32_t installed;
  bool installed_known;
  std::int64_t now;
  const char* refusal;  // nullptr: accepted; else a piece of the reason
};

trust::State Trusted(std::uint64_t sequence, std::int32_t newest, std::int64_t issued, const std::string& text) {
  trust::State s;
  s.sequence = sequence;
  s.newest = newest;
  s.issued = issued;
  s.record = crypto::Sha256Of(text);
  return s;
}

trust::Record With(std::uint64_t sequence, std::int32_t newest, std::int64_t issued) {
  trust::Record r = SampleRecord();
  r.sequence = sequence;
  r.newest = newest;
  r.versions = {newest};
  r.issued = issued;
  r.expires = issued + 7 * kDay;
  return r;
}

// The bytes a record stands for in these cases: its sequence's own text,
// unless a case says the same sequence came with other bytes.
crypto::Sha256Digest BytesOf(const trust::Record& r) { return crypto::Sha256Of("record " + std::to_string(r.sequence)); }

TEST(RecordRulesTest, ARecordOnlyEverMovesForwardAndExpires) {
  const std::int64_t t = 1800000000;
  const trust::State none;
  const trust::State at10 = Trusted(10, 102, t, "record 10");
  const Case cases[] = {
      {"first record", none, With(1, 102, t), 100, true, t + kHour, nullptr},
      {"newer sequence and version", at10, With(11, 103, t + kDay), 102, true, t + kDay, nullptr},
      {"same record again", at10, With(10, 102, t), 102, true, t + kHour, nullptr},
      {"replay of an older record", at10, With(9, 102, t - kDay), 102, true, t, "below 10"},
      {"rollback of the newest version", at10, With(11, 101, t + kDay), 101, true, t + kDay, "below 102 already"},
      {"newest below the installed client", none, With(1, 102, t), 103, true, t, "below the installed version 103"},
      {"installed version unknown (a repair follows)", none, With(1, 102, t), 999999, false, t, nullptr},
      {"expired a day ago", none, With(1, 102, t - 8 * kDay), 100, true, t, "expired"},
      {"clock within the 2 h grace", none, With(1, 102, t), 100, true, t + 7 * kDay + 90 * 60, nullptr},
      {"clock just past the grace", none, With(1, 102, t), 100, true, t + 7 * kDay + 2 * kHour + 1, "expired"},
      {"clock set back before an issue time seen", Trusted(10, 102, t + 30 * kDay, "record 10"),
       With(10, 102, t), 102, true, t, "expired"},
      {"a record issued ahead of the clock counts from its issue", none, With(1, 102, t + 9 * kDay), 100, true, t,
       nullptr},
      // An issue time kept from a record signed far ahead counts for at
      // most a day past the clock: the honest record after it still counts.
      {"honest record after one issued a year ahead", Trusted(10, 102, t + kDay, "record 10"),
       With(11, 102, t), 102, true, t, nullptr},
      {"a clock weeks behind", Trusted(10, 102, t, "record 10"), With(11, 102, t + kDay), 102, true,
       t - 21 * kDay, nullptr},
  };
  for (const Case& c : cases) {
    trust::RecordCheck check;
    check.record = &c.record;
    check.bytes = BytesOf(c.record);
    check.state = &c.state;
    check.installed = c.installed;
    check.installed_known = c.installed_known;
    check.now = c.now;
    std::string why;
    int result = trust::CheckRecord(check, &why);
    if (!c.refusal) {
      EXPECT_EQ(result, 1) << c.label << ": " << why;
    } else {
      EXPECT_EQ(result, 0) << c.label;
      EXPECT_NE(why.find(c.refusal), std::string::npos) << c.label << ": " << why;
    }
  }
}

TEST(RecordRulesTest, SameSequenceWithOtherBytesIsRefused) {
  const trust::State at10 = Trusted(10, 102, 1800000000, "record 10");
  trust::Record r = With(10, 102, 1800000000);
  trust::RecordCheck check;
  check.record = &r;
  check.bytes = crypto::Sha256Of("another record 10");
  check.state = &at10;
  check.installed = 102;
  check.now = 1800000000;
  std::string why;
  EXPECT_EQ(trust::CheckRecord(check, &why), 0);
  EXPECT_NE(why.find("stands for another record"), std::string::npos) << why;
}

// The stored state never goes back, even when an accepted record names
// less than was seen (the same sequence again, an earlier issue time).
TEST(RecordRulesTest, StateKeepsTheHighestValuesAndTheLatestMirrors) {
  trust::State s = Trusted(10, 102, 1800000000 + kDay, "record 10");
  s.mirrors = {"http://old.example"};
  trust::Record r = With(11, 102, 1800000000);
  r.mirrors = {"http://new.example", "http://other.example"};
  trust::State next = trust::Advance(s, r, crypto::Sha256Of("record 11"), 1800000000);
  EXPECT_EQ(next.sequence, 11u);
  EXPECT_EQ(next.newest, 102);
  EXPECT_EQ(next.issued, 1800000000 + kDay);
  EXPECT_EQ(next.record, crypto::Sha256Of("record 11"));
  EXPECT_EQ(next.mirrors, r.mirrors);
}

// The issue time kept never runs more than a day ahead of the clock, but
// never goes back either.
TEST(RecordRulesTest, KeptIssueTimeIsCappedAtADayAheadOfTheClock) {
  const std::int64_t t = 1800000000;
  trust::State none;
  EXPECT_EQ(trust::Advance(none, With(1, 102, t + 365 * kDay), BytesOf(With(1, 102, t)), t).issued, t + kDay);
  EXPECT_EQ(trust::Advance(none, With(1, 102, t - kHour), BytesOf(With(1, 102, t)), t).issued, t - kHour);
  EXPECT_EQ(trust::Advance(Trusted(1, 102, t + kDay, "r"), With(2, 102, t), BytesOf(With(2, 102, t)), t - 5 * kDay)
                .issued,
            t + kDay);
}

// A change of timestamp keys starts sequence, record, newest and issue
// time afresh; the same keys keep them; installed version and mirrors stay.
TEST(RecordRulesTest, OtherTimestampKeysStartTheFreshnessFiguresAfresh) {
  trust::State s = Trusted(9223372036854775807ull, 999999, 4102444800, "stolen");
  s.keys = crypto::Sha256Of("old keys");
  s.keys_known = true;
  s.installed = 102;
  s.mirrors = {"http://a.example"};
  trust::State same = trust::UnderKeys(s, crypto::Sha256Of("old keys"));
  EXPECT_EQ(same.sequence, s.sequence);
  EXPECT_EQ(same.newest, 999999);
  trust::State fresh = trust::UnderKeys(s, crypto::Sha256Of("new keys"));
  EXPECT_EQ(fresh.sequence, 0u);
  EXPECT_EQ(fresh.newest, 0);
  EXPECT_EQ(fresh.issued, 0);
  EXPECT_EQ(fresh.record, crypto::Sha256Digest{});
  EXPECT_EQ(fresh.keys, crypto::Sha256Of("new keys"));
  EXPECT_EQ(fresh.installed, 102);
  EXPECT_EQ(fresh.mirrors, s.mirrors);
  // The record of the new keys is then taken.
  trust::Record r = With(1, 102, 1800000000);
  trust::RecordCheck check;
  check.record = &r;
  check.bytes = BytesOf(r);
  check.state = &fresh;
  check.installed = 102;
  check.now = 1800000000;
  std::string why;
  EXPECT_EQ(trust::CheckRecord(check, &why), 1) << why;
}

}  // namespace
