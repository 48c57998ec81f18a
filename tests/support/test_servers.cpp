#include "test_servers.h"

#include <cstdlib>
#include <fstream>

namespace test_support {
namespace {

namespace fs = std::filesystem;

// The servers' folders lie under TOLMARK_TEST_SERVERS (nginx/, fault/).
fs::path ServersFolder() {
  const char* v = std::getenv("TOLMARK_TEST_SERVERS");
  if (!v || !*v) return {};
  std::string p = v;
#ifdef _WIN32
  // The servers run natively; their folders are reached through Wine's Z: drive.
  if (p[0] == '/') p = "Z:" + p;
#endif
  return fs::path(p);
}

TestServer ReadServer(const char* name) {
  TestServer s;
  if (ServersFolder().empty()) return s;
  s.state = ServersFolder() / name;
  std::ifstream in(s.state / "port");
  s.available = static_cast<bool>(in >> s.port) && s.port > 0;
  return s;
}

}  // namespace

TestServer Nginx() { return ReadServer("nginx"); }
TestServer FaultServer() { return ReadServer("fault"); }
fs::path ServedRoot() { return ServersFolder() / "nginx" / "www"; }

}  // namespace test_support
