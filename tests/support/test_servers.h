// The loopback test servers (tests/servers) that CTest starts as fixtures;
// tests that need them are skipped when they are not running.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

struct TestServer {
  bool available = false;
  int port = 0;
  std::filesystem::path state;  // port, pid and logs
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};
TestServer Nginx();
TestServer FaultServer();
// The folder both servers serve.
std::filesystem::path ServedRoot();

}  // namespace test_support
