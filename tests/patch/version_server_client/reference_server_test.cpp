// The version query against the reference server, started for these tests
// by CTest (start-versiond.sh), which writes its port to the file named by
// TOLMARK_VERSIOND_PORT_FILE.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "patch/version_server_client/patch_information.h"
#include "patch/version_server_client/version_query.h"
#include "patch/version_server_client/version_settings.h"
#include "platform/message_box_recorder.h"

namespace {

// Returns 0 when the variable is unset, the file cannot be opened or it holds no number; the
// test's first ASSERT turns that into a clear failure.
int ReferenceServerPort() {
  const char* file = std::getenv("TOLMARK_VERSIOND_PORT_FILE");
  if (!file) return 0;
  std::string path = file;
#ifdef _WIN32
  // Wine maps its Z: drive to the Unix root, so /tmp/port becomes Z:/tmp/port.
  if (!path.empty() && path[0] == '/') path = "Z:" + path;  // the Unix file seen through Wine
#endif
  int port = 0;
  std::ifstream(path) >> port;
  return port;
}

}  // namespace

TEST(ReferenceServer, AnswersTheQueryWithItsConfiguredVersionsAndAddresses) {
  int port = ReferenceServerPort();
  ASSERT_GT(port, 0) << "TOLMARK_VERSIOND_PORT_FILE does not name a port";
  OverrideVersionServerPortForTesting(port);
  // The record is shared by the whole process, so it is cleared to keep an earlier test's reply
  // from satisfying the checks below.
  std::memset(&PatchInformationRecord(), 0, sizeof(PatchInformation));
  platform::MessageBoxRecorder boxes;

  std::string address = "127.0.0.1";
  VersionQueryRequest request;
  request.server_address = &address;
  std::int32_t latest = 0, oldest = 0;
  EXPECT_EQ(QueryVersionServer(request, latest, oldest), 1);
  // Reset right after the query and ahead of the checks, so an ASSERT that leaves the test early
  // cannot pass the port on to later tests.
  OverrideVersionServerPortForTesting(0);

  EXPECT_EQ(oldest, 100);
  EXPECT_EQ(latest, 102);
  EXPECT_TRUE(boxes.Boxes().empty());
  const PatchInformation& r = PatchInformationRecord();
  EXPECT_EQ(r.NoticeBase(), "http://127.0.0.1/notice");
  EXPECT_EQ(r.FileListBase(), "http://127.0.0.1/lists");
  EXPECT_EQ(r.FileBase(), "http://127.0.0.1/files/");
  EXPECT_EQ(r.ServerVersions(), (std::vector<std::int32_t>{100, 101, 102}));
  for (char c : r.reserved) ASSERT_EQ(c, 0);
}
