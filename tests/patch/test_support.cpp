#include "test_support.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/folders.h"
#include "zip_writer.h"

namespace testing_patch {

namespace {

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

ScratchDir::ScratchDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  fs::path base = fs::path(platform::TempFolder());
  for (;;) {
    path_ = base / ("tolmark-patch-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::error_code ec;
    if (fs::create_directory(path_, ec)) break;
  }
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  for (auto& e : fs::recursive_directory_iterator(path_, ec))
    fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string ScratchDir::Folder(const std::string& sub) const {
  std::string p = path_.string();
  if (!sub.empty()) p += "\\" + sub;
  return p + "\\";
}

EngineFixture::EngineFixture() : host_(Install(), Temp()) {
  fs::create_directories(NativeTemp());
  engine_.SetContext(&host_);
  platform::HttpOptions options;
  options.agent = "run";
  options.receive_timeout_ms = 2000;
  engine_.SetHttpOptions(options);
}

TestServer Nginx() { return ReadServer("nginx"); }
TestServer FaultServer() { return ReadServer("fault"); }
fs::path ServedRoot() { return ServersFolder() / "nginx" / "www"; }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& data) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

std::string Lines(const fs::path& path) { return ReadFile(path); }

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(gen() & 0xFF);
  return out;
}

std::int32_t MakeArchive(const fs::path& path, const std::string& member, const std::string& data) {
  fs::create_directories(path.parent_path());
  ZipWriter zip(path.string());
  zip.Add(member, data);
  zip.Close();
  return CHTTPDownloader::ComputeFileDigest(path.string());
}

}  // namespace testing_patch
