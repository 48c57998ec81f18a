/*
 * Runs the version query and its socket class against scripted local servers and checks the
 * results, the shared record, the message boxes and the diagnostics. Most tests start a
 * FaultServer with a prepared reply, point the client at its port through the override and call
 * the fixture's Query. The patch record is one object for the whole process that a reply
 * overwrites only as far as it reaches, so tests and table cases clear it or fill it on purpose.
 * The port and wait overrides are global too, and the fixture's TearDown resets them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "fault_server.h"
#include "patch/version_server_client/patch_information.h"
#include "patch/version_server_client/version_diagnostics.h"
#include "patch/version_server_client/version_query.h"
#include "patch/version_server_client/version_settings.h"
#include "patch/version_server_client/version_socket.h"
#include "platform/message_box_recorder.h"
#include "record_bytes.h"

namespace {

// Each test starts from a zero record and its own port; the program's
// values come back afterwards.
class VersionQueryTest : public ::testing::Test {
 protected:
  void SetUp() override { std::memset(&PatchInformationRecord(), 0, sizeof(PatchInformation)); }
  void TearDown() override {
    OverrideVersionServerPortForTesting(0);
    OverrideVersionWaitForTesting(0);
  }

  // Keeps the address in a member because the request holds a pointer to it. Status texts are
  // added to statuses_ across calls, while message boxes land in boxes_.
  int Query(const std::string& primary, const std::string& fallback, std::int32_t& latest, std::int32_t& oldest) {
    address_ = primary;
    VersionQueryRequest request;
    request.server_address = &address_;
    request.svsip = fallback;
    request.show_status = [this](const std::string& s) { statuses_.push_back(s); };
    return QueryVersionServer(request, latest, oldest);
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> out;
    for (const auto& b : boxes_.Boxes()) out.push_back(b.text);
    return out;
  }

  platform::MessageBoxRecorder boxes_;
  std::string address_;
  std::vector<std::string> statuses_;
};

const std::vector<std::string> kNoMessages;

}  // namespace

TEST_F(VersionQueryTest, ReplyFillsTheRecordAndGivesOldestAndNewest) {
  FaultServer server({{RecordBytes({100, 101, 102}, "http://notice", "http://lists", "http://files")}});
  OverrideVersionServerPortForTesting(server.port());
  std::int32_t latest = 0, oldest = 0;
  ASSERT_EQ(Query("127.0.0.1", "", latest, oldest), 1);
  EXPECT_EQ(latest, 102);
  EXPECT_EQ(oldest, 100);
  // The whole request is this one byte, which is why a server outside HTTP mode answers after
  // reading a single byte.
  EXPECT_EQ(server.Requests(), "5");
  EXPECT_EQ(MessageTexts(), kNoMessages);
  EXPECT_EQ(statuses_, std::vector<std::string>{"RT-00000060"});
  const PatchInformation& r = PatchInformationRecord();
  EXPECT_EQ(r.NoticeBase(), "http://notice");
  EXPECT_EQ(r.FileListBase(), "http://lists");
  EXPECT_EQ(r.FileBase(), "http://files");
  EXPECT_EQ(r.ServerVersions(), (std::vector<std::int32_t>{100, 101, 102}));
}

TEST_F(VersionQueryTest, ReplyInPiecesOfAnySizeIsAssembled) {
  std::string full = RecordBytes({7, 8, 9});
  // The pieces add up to the 948-byte record: 512 + 436, and 1 + 600 + 347. The last case sends
  // 948 + 52 = 1000 bytes, and its 0x7F filler would show up in the comparison if the surplus
  // overwrote the record.
  const struct {
    std::vector<std::string> pieces;
    const char* label;
  } cases[] = {
      {{full.substr(0, 512), full.substr(512)}, "512 + 436"},
      {{full.substr(0, 1), full.substr(1, 600), full.substr(601)}, "1 + 600 + 347"},
      {{full + std::string(52, '\x7F')}, "1000 bytes, 948 kept"},
  };
  for (const auto& c : cases) {
    // Without this, a case could pass on the record that the case before it left behind.
    std::memset(&PatchInformationRecord(), 0, sizeof(PatchInformation));
    FaultServer server({c.pieces});
    OverrideVersionServerPortForTesting(server.port());
    std::int32_t latest = 0, oldest = 0;
    ASSERT_EQ(Query("127.0.0.1", "", latest, oldest), 1) << c.label;
    EXPECT_EQ(latest, 9) << c.label;
    EXPECT_EQ(std::memcmp(&PatchInformationRecord(), full.data(), 948), 0) << c.label;
  }
}

// A short reply replaces only what arrived; the rest of the record stays.
TEST_F(VersionQueryTest, ShortReplyKeepsTheRestOfTheRecord) {
  std::string earlier = RecordBytes({100, 101, 102});
  std::memcpy(&PatchInformationRecord(), earlier.data(), 948);
  // The reply covers bytes 0 to 199. The count at offset 544 and the versions from 548 on still
  // come from the earlier record, so the newest stays 102, and 948 - 200 = 748 bytes must be
  // unchanged.
  std::string short_reply(200, '\x11');
  FaultServer server({{short_reply}});
  OverrideVersionServerPortForTesting(server.port());
  std::int32_t latest = 0, oldest = 0;
  ASSERT_EQ(Query("127.0.0.1", "", latest, oldest), 1);
  const auto* bytes = reinterpret_cast<const char*>(&PatchInformationRecord());
  EXPECT_EQ(std::string(bytes, 200), short_reply);
  EXPECT_EQ(std::memcmp(bytes + 200, earlier.data() + 200, 748), 0);
  EXPECT_EQ(latest, 102);
}

// The same short reply now finds a zero count at offset 544, so there is no version to give. The
// query fails and leaves latest at the -1 passed in, yet the 200 bytes that arrived stay in the
// record, up to index 199.
TEST_F(VersionQueryTest, ShortReplyOverAZeroRecordFailsWithRunText9) {
  FaultServer server({{std::string(200, '\x11')}});
  OverrideVersionServerPortForTesting(server.port());
  std::int32_t latest = -1, oldest = -1;
  EXPECT_EQ(Query("127.0.0.1", "", latest, oldest), 0);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"RT-00000009"});
  EXPECT_EQ(boxes_.Boxes()[0].caption, "Tolmark(Brelinvar)");
  EXPECT_EQ(latest, -1);
  EXPECT_EQ(reinterpret_cast<const char*>(&PatchInformationRecord())[199], '\x11');
}

TEST_F(VersionQueryTest, RepliesWithoutUsableVersionsFail) {
  // The first entry is taken as the oldest and the last as the newest, and both must be positive:
  // {0, 101} fails on the first, {100, -5} on the last. The -3 case has two good versions in place
  // and fails on its count alone.
  const struct {
    std::string reply;
    const char* label;
  } cases[] = {
      {RecordBytes({}), "no versions"},
      {RecordBytes({0, 101}), "oldest not positive"},
      {RecordBytes({100, -5}), "newest not positive"},
      {RecordBytes({100, 101}, "n", "l", "f", -3), "negative count"},
  };
  for (const auto& c : cases) {
    // A recorder for each case lets the test demand exactly one box from it, without boxes from
    // earlier cases in the count.
    platform::MessageBoxRecorder boxes;
    std::memset(&PatchInformationRecord(), 0, sizeof(PatchInformation));
    FaultServer server({{c.reply}});
    OverrideVersionServerPortForTesting(server.port());
    std::int32_t latest = 0, oldest = 0;
    EXPECT_EQ(Query("127.0.0.1", "", latest, oldest), 0) << c.label;
    ASSERT_EQ(boxes.Boxes().size(), 1u) << c.label;
    EXPECT_EQ(boxes.Boxes()[0].text, "RT-00000009") << c.label;
  }
}

TEST_F(VersionQueryTest, CountAbove100TakesTheFirst100Versions) {
  std::vector<std::int32_t> many;
  // The versions are 1001 to 1100 and fill all 100 places: 548 + 4 * 100 = 948, the end of the
  // record. The claimed count of 250 must be cut to 100, or the newest would be read from beyond
  // the record.
  for (int i = 1; i <= 100; ++i) many.push_back(1000 + i);
  FaultServer server({{RecordBytes(many, "n", "l", "f", 250)}});
  OverrideVersionServerPortForTesting(server.port());
  std::int32_t latest = 0, oldest = 0;
  ASSERT_EQ(Query("127.0.0.1", "", latest, oldest), 1);
  EXPECT_EQ(oldest, 1001);
  EXPECT_EQ(latest, 1100);
}

TEST_F(VersionQueryTest, UnreachableServerFallsBackToSVSIP) {
  FaultServer server({{RecordBytes({5, 6})}});
  OverrideVersionServerPortForTesting(server.port());
  const char* primaries[] = {"", "127.0.0.2", "no-such-host.invalid"};
  for (const char* primary : primaries) {
    std::int32_t latest = 0, oldest = 0;
    EXPECT_EQ(Query(primary, "127.0.0.1", latest, oldest), 1) << primary;
    EXPECT_EQ(latest, 6) << primary;
  }
  EXPECT_EQ(MessageTexts(), kNoMessages);
}

TEST_F(VersionQueryTest, HostNameIsResolved) {
  FaultServer server({{RecordBytes({5, 6})}});
  OverrideVersionServerPortForTesting(server.port());
  std::int32_t latest = 0, oldest = 0;
  EXPECT_EQ(Query("localhost", "", latest, oldest), 1);
}

TEST_F(VersionQueryTest, NothingListeningGivesRunText7AfterTheFallbackFails) {
  OverrideVersionServerPortForTesting(UnusedLoopbackPort());
  testing::internal::CaptureStdout();
  std::int32_t latest = 0, oldest = 0;
  EXPECT_EQ(Query("127.0.0.1", "", latest, oldest), 0);
  std::string out = testing::internal::GetCapturedStdout();
  // Both attempts leave a line on standard output, but the user sees a single box, and only after
  // the second has failed.
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"RT-00000007"});
  const std::string mark = version_client::DiagnosticMark();
  EXPECT_NE(out.find(mark + "connect() failed : "), std::string::npos) << out;
  EXPECT_NE(out.find(mark + "Unable to resolve server : \n"), std::string::npos) << out;
}

TEST_F(VersionQueryTest, SilentServerFailsTheWaitWithRunText9AndIsHungUpOn) {
  // With answer set to false the server accepts and reads but never replies, so only the client's
  // own time limit can end the query; the override below shortens it for the test.
  FaultServer server({{}, std::chrono::milliseconds(0), false});
  OverrideVersionServerPortForTesting(server.port());
  OverrideVersionWaitForTesting(300);
  std::int32_t latest = 0, oldest = 0;
  EXPECT_EQ(Query("127.0.0.1", "", latest, oldest), 0);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"RT-00000009"});
  // The server notices the hang-up on its own thread, a little after the query returns, so the
  // test polls for up to 100 * 20 ms = 2 seconds.
  for (int i = 0; i < 100 && !server.ClientClosed(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(server.ClientClosed());
}

TEST_F(VersionQueryTest, AdminOptionsUseVSIPAsTheServerAddress) {
  FaultServer server({{RecordBytes({1, 2})}});
  OverrideVersionServerPortForTesting(server.port());
  // Nothing listens at this address, so a result of 1 also shows that vsip was the address
  // contacted. The query writes vsip back through the pointer, as the last check expects.
  std::string address = "127.0.0.2";
  VersionQueryRequest request;
  request.server_address = &address;
  request.admin_options_active = true;
  request.vsip = "127.0.0.1";
  std::int32_t latest = 0, oldest = 0;
  EXPECT_EQ(QueryVersionServer(request, latest, oldest), 1);
  EXPECT_EQ(address, "127.0.0.1");
}

TEST_F(VersionQueryTest, StopRequestEndsTheQueryWithoutAMessage) {
  FaultServer server({{RecordBytes({1, 2})}});
  OverrideVersionServerPortForTesting(server.port());
  // Moves the stop through the query one check at a time: with 2 allowed steps the first two
  // checks return false and the third true. The last round allows five, so the query has to ask at
  // least six times before it finishes, or that round would succeed.
  for (int allowed_steps = 0; allowed_steps < 6; ++allowed_steps) {
    int steps = 0;
    std::string address = "127.0.0.1";
    VersionQueryRequest request;
    request.server_address = &address;
    request.stop_requested = [&] { return steps++ >= allowed_steps; };
    std::int32_t latest = 0, oldest = 0;
    EXPECT_EQ(QueryVersionServer(request, latest, oldest), 0) << allowed_steps;
  }
  EXPECT_EQ(MessageTexts(), kNoMessages);
}

TEST(VersionSocket, StartsWithTheProgramsTimeoutAndClosesOnce) {
  CVersionSocket socket;
  EXPECT_EQ(socket.TimeoutMilliseconds(), 30000);
  EXPECT_FALSE(socket.IsOpen());
  ASSERT_TRUE(socket.Startup());
  ASSERT_TRUE(socket.CreateSocket());
  EXPECT_TRUE(socket.IsOpen());
  socket.Close();
  EXPECT_FALSE(socket.IsOpen());
  // A second Close on a closed socket must do no harm.
  socket.Close();
  // Connect and the waits refuse a closed socket instead of using a stale handle.
  EXPECT_FALSE(socket.Connect("127.0.0.1", 1));
  EXPECT_FALSE(socket.WaitReadable());
}

TEST(VersionSocket, SendReportsTheBytesSent) {
  // The default script answers with no pieces: the server reads the byte and closes, which is
  // enough since only the sending is tested.
  FaultServer server(FaultServer::Script{});
  CVersionSocket socket;
  ASSERT_TRUE(socket.Startup());
  ASSERT_TRUE(socket.CreateSocket());
  ASSERT_TRUE(socket.Connect("127.0.0.1", server.port()));
  // Capturing starts after Connect, so the exact comparison below sees only what Send prints.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(socket.Send("5", 1));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, version_client::DiagnosticMark() + "Send 1 bytes\n");
}

#ifndef _WIN32
// The mark before each diagnostic is the triangle in the run's code page
// (A2 BA in the Korean one), and nothing where that code page has none:
// the console's output stays text of its code page.
TEST(VersionSocket, DiagnosticsMarkIsTheTriangleOfTheRunsCodePage) {
  const char* before = std::getenv("TOLMARK_ACP");
  // Copied because setenv may invalidate the text that getenv returned; afterwards the old pointer
  // serves only to tell whether the variable was set.
  const std::string kept = before ? before : "";
  const struct {
    const char* code_page;
    const char* mark;
  } cases[] = {{"949", "\xA2\xBA"}, {"65001", "\xE2\x96\xB6"}, {"1252", ""}, {"437", ""}};
  for (const auto& c : cases) {
    FaultServer server(FaultServer::Script{});
    CVersionSocket socket;
    ASSERT_TRUE(socket.Startup());
    ASSERT_TRUE(socket.CreateSocket());
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.port()));
    // Set after the connection is made, so the expected mark appears only if the code page is
    // looked up when the diagnostic is printed.
    setenv("TOLMARK_ACP", c.code_page, 1);
    testing::internal::CaptureStdout();
    // EXPECT lets a failure run on to the line that ends the capture; GoogleTest aborts when a
    // second capture starts while one is still open.
    EXPECT_TRUE(socket.Send("5", 1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.mark) + "Send 1 bytes\n") << c.code_page;
  }
  // An unset variable is removed again rather than set to an empty value, so later tests find the
  // environment as it was.
  if (before) {
    setenv("TOLMARK_ACP", kept.c_str(), 1);
  } else {
    unsetenv("TOLMARK_ACP");
  }
}
#endif
