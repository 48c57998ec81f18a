// One pack range against real answers: nginx's 206, its answers for a
// mirror's truncated pack (a clamped range, 416), and the fault server's
// whole-pack 200, error status, cut-off body and false length. Only a
// range delivered whole and exactly is a success; what a failed fetch
// handed over is a true prefix of the range, so another mirror can go on
// from there.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>

#include "chunk_test_support.h"
#include "patch/chunk_assembly/range_fetcher.h"

namespace {

using namespace chunk_tests;
using chunks::FetchResult;

constexpr std::uint64_t kOffset = 70000, kLength = 50000;

struct FetchCase {
  const char* label;
  bool on_fault;       // else nginx
  const char* mode;    // the fault server's first path segment
  const char* folder;  // "full": the whole pack; "short": cut inside the range; "shorter": before it
  FetchResult result;
  std::uint64_t delivered;  // bytes the sink got
};

const FetchCase kCases[] = {
    {"206 from nginx", false, "", "full", FetchResult::kOk, kLength},
    {"nginx clamps a range past a truncated pack", false, "", "short", FetchResult::kFailed, 0},
    {"nginx refuses a range beyond a truncated pack (416)", false, "", "shorter", FetchResult::kFailed, 0},
    {"206 from the fault server", true, "plain", "full", FetchResult::kOk, kLength},
    {"Range ignored: 200 with the whole pack", true, "norange", "full", FetchResult::kOk, kLength},
    {"Range ignored and the pack ends inside the range", true, "norange", "short", FetchResult::kFailed, 0},
    {"error status", true, "status-503", "full", FetchResult::kFailed, 0},
    {"missing pack", true, "plain", "none", FetchResult::kFailed, 0},
    {"cut off after 1000 bytes", true, "drop-1000", "full", FetchResult::kFailed, 1000},
    {"length claims more than is sent", true, "badlen-10", "full", FetchResult::kFailed, 0},
};

void PrintTo(const FetchCase& c, std::ostream* os) { *os << c.label; }

class RangeFetch : public ::testing::TestWithParam<FetchCase> {
 protected:
  void SetUp() override {
    nginx_ = Nginx();
    fault_ = FaultServer();
    if (!nginx_.available || !fault_.available) GTEST_SKIP() << "test servers not running (CTest fixtures)";
    site_ = "ranges" + std::to_string(std::random_device()());
    pack_ = RandomBytes(200000, 70);
    WriteFile(ServedRoot() / site_ / "full" / "p.pack", pack_);
    WriteFile(ServedRoot() / site_ / "short" / "p.pack", pack_.substr(0, kOffset + 2000));
    WriteFile(ServedRoot() / site_ / "shorter" / "p.pack", pack_.substr(0, kOffset - 10));
  }
  void TearDown() override {
    std::error_code ec;
    if (!site_.empty()) fs::remove_all(ServedRoot() / site_, ec);
  }
  std::string Url(const FetchCase& c) const {
    std::string path = "/" + site_ + "/" + c.folder + "/p.pack";
    return c.on_fault ? fault_.Url("/" + std::string(c.mode) + path) : nginx_.Url(path);
  }

  TestServer nginx_, fault_;
  std::string site_, pack_;
};

TEST_P(RangeFetch, OnlyTheExactRangeSucceeds) {
  const FetchCase& c = GetParam();
  auto transport = platform::CreateHttpTransport(platform::HttpOptions());
  chunks::RangeFetcher fetcher(transport.get());
  std::string got, why;
  auto sink = [&](const unsigned char* data, std::size_t size) {
    got.append(reinterpret_cast<const char*>(data), size);
    return true;
  };
  EXPECT_EQ(fetcher.Fetch(Url(c), kOffset, kLength, sink, nullptr, &why), c.result) << why;
  EXPECT_EQ(got.size(), c.delivered) << why;
  EXPECT_TRUE(got == pack_.substr(kOffset, got.size())) << "what arrived is the range's start";
  if (c.result != FetchResult::kOk) {
    EXPECT_FALSE(why.empty());
  }
  EXPECT_FALSE(transport->IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Answers, RangeFetch, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FetchCase>& info) {
                           std::string name;
                           for (const char* l = info.param.label; *l; ++l)
                             name += std::isalnum(static_cast<unsigned char>(*l)) ? *l : '_';
                           return std::to_string(info.index) + "_" + name;
                         });

// Ranges fetched one after another on one transport share its connection:
// each 206 is read to its end, so nothing is left on the wire.
TEST_F(RangeFetch, RangesInARowKeepOneConnection) {
  auto transport = platform::CreateHttpTransport(platform::HttpOptions());
  chunks::RangeFetcher fetcher(transport.get());
  std::string why;
  for (std::uint64_t at = 0; at < 5; ++at) {
    std::string got;
    auto sink = [&](const unsigned char* d, std::size_t n) { return got.append(reinterpret_cast<const char*>(d), n), true; };
    ASSERT_EQ(fetcher.Fetch(nginx_.Url("/" + site_ + "/full/p.pack"), at * 30000, 20000, sink, nullptr, &why),
              FetchResult::kOk) << why;
    EXPECT_TRUE(got == pack_.substr(at * 30000, 20000));
  }
  std::set<std::string> connections;
  std::istringstream log(ReadFile(nginx_.state / "access.log"));
  for (std::string line; std::getline(log, line);)
    if (line.find(site_) != std::string::npos) connections.insert(line.substr(line.find("conn=")));
  EXPECT_EQ(connections.size(), 1u);
}

TEST(RangeFetchParsing, ContentRangeMustNameExactlyTheRange) {
  struct {
    const char* header;
    bool ok;
  } cases[] = {
      {"bytes 100-199/1000", true},  {"bytes 100-199/*", true},     {"bytes 100-198/1000", false},
      {"bytes 101-199/1000", false}, {"bytes 100-199/199", false},  {"bytes 100-199", false},
      {"bytes=100-199/1000", false}, {"bytes 100-199/1000x", false}, {"", false},
      {"bytes -199/1000", false},    {"bytes 100-99999999999999999999999/1000", false},
  };
  for (const auto& c : cases) EXPECT_EQ(chunks::ContentRangeMatches(c.header, 100, 100), c.ok) << c.header;
}

}  // namespace
