// The room's bounded fetch over mirrors that fail in every way a real one
// does: whatever the failure, the next mirror is asked, the failed one goes
// last for the rest of the run, and only when all failed does the fetch fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "patch/delivery/room.h"
#include "test_files.h"
#include "test_servers.h"

namespace {

namespace fs = std::filesystem;
using delivery::Failure;

class RoomFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    nginx_ = test_support::Nginx();
    fault_ = test_support::FaultServer();
    if (!nginx_.available || !fault_.available) GTEST_SKIP() << "test servers not running (CTest fixtures)";
    site_ = "room" + std::to_string(std::random_device{}());
    body_ = test_support::RandomBytes(200000, 7);
    test_support::WriteFile(test_support::ServedRoot() / site_ / "lists" / "101", body_);
    room_.SetOptions(Options());
  }
  static platform::HttpOptions Options() {
    platform::HttpOptions o;
    o.receive_timeout_ms = 1500;
    o.connect_timeout_ms = 1500;
    o.min_bytes_per_second = 20000;
    o.rate_window_ms = 1000;
    return o;
  }
  void TearDown() override {
    std::error_code ec;
    if (!site_.empty()) fs::remove_all(test_support::ServedRoot() / site_, ec);
  }
  // A mirror base behaving as `mode` ("" for nginx as it is).
  std::string Base(const std::string& mode) {
    if (mode == "refused") return "http://127.0.0.1:1/" + site_;
    if (mode.empty()) return nginx_.Url("/" + site_);
    return fault_.Url("/" + mode + "/" + site_);
  }

  test_support::TestServer nginx_, fault_;
  std::string site_, body_;
  delivery::Room room_;
};

const char* const kBadMirrors[] = {
    "refused",      "status-500",   "status-404", "drop-1000",   "badlen-5000",
    "endless-300000", "stall-5000", "trickle-200", "pause-5000",
};

TEST_F(RoomFetch, EveryKindOfFailureHandsTheFileToTheNextMirror) {
  for (const char* mode : kBadMirrors) {
    SCOPED_TRACE(mode);
    delivery::Room room;  // a run of its own: nothing learned of the mirrors
    room.SetOptions(Options());
    room.mirrors().SetBases({Base(mode), Base("")});
    delivery::Room::Small got = room.FetchSmall(Base(mode) + "/lists/101", 250000, {}, {});
    ASSERT_EQ(got.failure, Failure::kNone) << got.why;
    EXPECT_TRUE(got.body == body_);
    EXPECT_EQ(got.served_by, Base("") + "/lists/101");
    // The failed mirror is asked last from now on, for every file.
    EXPECT_EQ(room.mirrors().Candidates(Base(mode) + "/lists/102").front(), Base("") + "/lists/102");
  }
}

TEST_F(RoomFetch, SeveralBadMirrorsBeforeAGoodOneAndAllBad) {
  const std::vector<std::string> bad = {Base("trickle-200"), Base("stall-5000"), Base("drop-1000"), Base("refused")};
  std::vector<std::string> bases = bad;
  bases.push_back(Base(""));
  room_.mirrors().SetBases(bases);
  delivery::Room::Small got = room_.FetchSmall(bad[0] + "/lists/101", 250000, {}, {});
  ASSERT_EQ(got.failure, Failure::kNone) << got.why;
  EXPECT_EQ(got.failed.size(), bad.size());
  // Now the good mirror first: a second file costs none of the bad ones' time.
  got = room_.FetchSmall(bad[0] + "/lists/101", 250000, {}, {});
  EXPECT_TRUE(got.failed.empty()) << got.why;

  room_.mirrors().SetBases(bad);
  got = room_.FetchSmall(bad[0] + "/lists/101", 250000, {}, {});
  EXPECT_NE(got.failure, Failure::kNone);
  EXPECT_EQ(got.failed.size(), bad.size()) << "every mirror asked before the file fails";
  EXPECT_FALSE(got.absent);
}

TEST_F(RoomFetch, ABodyTheCallerRefusesIsAskedOfTheNextMirrorAndAbsenceBlamesNoOne) {
  test_support::WriteFile(test_support::ServedRoot() / (site_ + "-b") / "lists" / "101", "tampered");
  const std::string tampered = nginx_.Url("/" + site_ + "-b");
  room_.mirrors().SetBases({tampered, Base("")});
  delivery::Room::Small got =
      room_.FetchSmall(tampered + "/lists/101", 250000, [&](const std::string& b) { return b == body_; }, {});
  EXPECT_EQ(got.failure, Failure::kNone) << got.why;
  EXPECT_EQ(room_.mirrors().Candidates(tampered + "/x").front(), Base("") + "/x");
  // A file no mirror has: absent, and neither mirror is put back for it.
  delivery::Room fresh;
  fresh.SetOptions(Options());
  fresh.mirrors().SetBases({tampered, Base("")});
  got = fresh.FetchSmall(tampered + "/lists/999", 250000, {}, {});
  EXPECT_EQ(got.failure, Failure::kErrorPage);
  EXPECT_TRUE(got.absent);
  EXPECT_EQ(fresh.mirrors().Candidates(tampered + "/x").front(), tampered + "/x");
  std::error_code ec;
  fs::remove_all(test_support::ServedRoot() / (site_ + "-b"), ec);
}

TEST_F(RoomFetch, TheCeilingHoldsWithOrWithoutALength) {
  room_.mirrors().SetBases({});
  for (const std::string& url : {Base("") + "/lists/101", Base("nolen") + "/lists/101"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(room_.FetchSmall(url, 100000, {}, {}).failure, Failure::kTooLarge);
    EXPECT_EQ(room_.FetchSmall(url, 200000, {}, {}).failure, Failure::kNone);
  }
}

TEST_F(RoomFetch, ASinkThatCannotTakeTheBytesEndsTheFetchWithoutBlamingTheMirror) {
  room_.mirrors().SetBases({Base(""), Base("nolen")});
  std::size_t restarts = 0;
  delivery::Room::Small got = room_.FetchSmall(
      Base("") + "/lists/101", 250000, {}, {}, [&](const char* data, std::size_t) { return !data ? (++restarts, true) : false; });
  EXPECT_EQ(got.failure, Failure::kUnwritable);
  EXPECT_EQ(restarts, 1u) << "no other mirror asked";
  EXPECT_EQ(room_.mirrors().Candidates(Base("") + "/x").front(), Base("") + "/x");
}

}  // namespace
