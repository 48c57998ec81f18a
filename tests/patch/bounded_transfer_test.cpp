// What a transfer may cost at most, on the platform's transport (libcurl
// natively, WinINet under Wine): a body ends one byte past its ceiling
// whatever the server says or sends, and a server that stalls or trickles
// fails the transfer, while a reader that pauses between blocks does not.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/http_transport.h"
#include "test_support.h"

namespace {

using namespace testing_patch;

struct Outcome {
  std::string body;
  bool failed = false;
};

// Reads a whole answer the way the engine does; `pause` between blocks.
Outcome ReadAll(platform::HttpTransport& t, std::chrono::milliseconds pause = {}) {
  Outcome o;
  char buf[65536];
  for (;;) {
    std::uint32_t available = 0, got = 0;
    if (!t.QueryAvailable(&available) || !t.Read(buf, sizeof buf, &got)) {
      o.failed = true;
      return o;
    }
    if (got == 0) return o;
    o.body.append(buf, got);
    if (pause.count()) std::this_thread::sleep_for(pause);
  }
}

class BoundedTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nginx_ = testing_patch::Nginx();
    fault_ = FaultServer();
    if (!nginx_.available || !fault_.available) GTEST_SKIP() << "test servers not running (CTest fixtures)";
    site_ = "bounded" + std::to_string(std::random_device()());
    WriteFile(ServedRoot() / site_ / "5000.bin", RandomBytes(5000, 1));
    WriteFile(ServedRoot() / site_ / "200.bin", RandomBytes(200, 2));
    WriteFile(ServedRoot() / site_ / "big.bin", RandomBytes(400000, 3));
  }
  void TearDown() override {
    std::error_code ec;
    if (!site_.empty()) fs::remove_all(ServedRoot() / site_, ec);
  }
  // A transport that judges the pace over `window_ms` (and gives up after
  // as long a silence).
  static std::unique_ptr<platform::HttpTransport> Transport(unsigned window_ms = 30000,
                                                            unsigned min_rate = 1024) {
    platform::HttpOptions o;
    o.rate_window_ms = window_ms;
    o.min_bytes_per_second = min_rate;
    o.receive_timeout_ms = window_ms;
    return platform::CreateHttpTransport(o);
  }
  std::string OnNginx(const std::string& file) const { return nginx_.Url("/" + site_ + "/" + file); }
  std::string OnFault(const std::string& mode, const std::string& file) const {
    return fault_.Url("/" + mode + "/" + site_ + "/" + file);
  }

  TestServer nginx_, fault_;
  std::string site_;
};

TEST_F(BoundedTransferTest, BodyEndsOneBytePastItsCeiling) {
  struct Case {
    const char* label;
    std::string url;
    std::int64_t ceiling;
    std::size_t size;
    bool failed;
  } cases[] = {
      {"endless answer without a length", OnFault("endless-100000000", "x"), 1000, 1001, true},
      {"honest length above the ceiling", OnNginx("5000.bin"), 1000, 1001, true},
      {"length claimed above what is sent", OnFault("badlen-100000", "5000.bin"), 1000, 1001, true},
      {"answer within the ceiling", OnNginx("5000.bin"), 5000, 5000, false},
      {"no ceiling", OnNginx("5000.bin"), -1, 5000, false},
  };
  for (const Case& c : cases) {
    auto t = Transport();
    t->LimitBody(c.ceiling);
    ASSERT_EQ(t->Open(c.url), platform::HttpTransport::OpenResult::kOk) << c.label;
    Outcome o = ReadAll(*t);
    EXPECT_EQ(o.body.size(), c.size) << c.label;
    EXPECT_EQ(o.failed, c.failed) << c.label;
    t->Close();
  }
}

// The ceiling belongs to one request: the next one on the same transport
// (and connection) is whole again.
TEST_F(BoundedTransferTest, CeilingHoldsForOneRequestOnly) {
  auto t = Transport();
  t->LimitBody(100);
  ASSERT_EQ(t->Open(OnNginx("5000.bin")), platform::HttpTransport::OpenResult::kOk);
  EXPECT_EQ(ReadAll(*t).body.size(), 101u);
  t->Close();
  ASSERT_EQ(t->Open(OnNginx("5000.bin")), platform::HttpTransport::OpenResult::kOk);
  Outcome o = ReadAll(*t);
  EXPECT_EQ(o.body, RandomBytes(5000, 1));
  EXPECT_FALSE(o.failed);
}

TEST_F(BoundedTransferTest, StallingOrTricklingServerFails) {
  for (const std::string& url : {OnFault("stall-60000", "5000.bin"), OnFault("trickle-20", "200.bin")}) {
    auto t = Transport(300);
    if (t->Open(url) != platform::HttpTransport::OpenResult::kOk) continue;  // gave up before the head: as good
    Outcome o = ReadAll(*t);
    EXPECT_TRUE(o.failed) << url;
  }
}

// Time the reader spends elsewhere (writing, a question on screen) is not
// the server's: pauses longer than the window between blocks pass, though
// counted in they would put the pace far below the minimum asked here.
TEST_F(BoundedTransferTest, ReaderPausingBetweenBlocksIsNotTakenForASlowServer) {
  auto t = Transport(200, 2000000);
  ASSERT_EQ(t->Open(OnNginx("big.bin")), platform::HttpTransport::OpenResult::kOk);
  Outcome o = ReadAll(*t, std::chrono::milliseconds(300));
  EXPECT_FALSE(o.failed);
  EXPECT_EQ(o.body.size(), 400000u);
}

}  // namespace
