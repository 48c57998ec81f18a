// Runs the engine's full patch once, without a window, for the benchmark:
//   tolmark-patch-driver --install DIR --local N --versions 1,2,3
//                        --notice URL --lists URL --files URL
//                        [--key HEX] [--ca-file PEM] [--parallel N]
// --key checks the patch set against its signed manifests; --ca-file trusts
// a test's own certificate authority for https; --parallel fetches N
// archives at once (default 1), each unpacked behind its transfer.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "patch_sequence.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Bytes this process handed to write calls (files, and a little to sockets):
// the benchmark divides them by the bytes installed. -1 when unknown.
long long BytesWritten() {
#ifdef _WIN32
  IO_COUNTERS io;
  return GetProcessIoCounters(GetCurrentProcess(), &io) ? static_cast<long long>(io.WriteTransferCount) : -1;
#else
  std::FILE* f = std::fopen("/proc/self/io", "r");
  if (!f) return -1;
  long long value = -1;
  char key[64];
  long long v;
  while (std::fscanf(f, "%63s %lld", key, &v) == 2)
    if (std::string(key) == "wchar:") value = v;
  std::fclose(f);
  return value;
#endif
}

class ConsoleHost : public PatchHost {
 public:
  explicit ConsoleHost(std::string install) : install_(std::move(install)) {}
  std::string InstallFolder() const override { return install_; }
  std::string TemporaryFolder() const override { return install_ + "Temporary ZeruVoroz\\"; }
  bool StopRequested() const override { return false; }
  void ShowStatusText(int, const char*) override {}
  void ShowFileProgress(const char*, std::int64_t, std::int64_t) override {}
  std::uint64_t AddTotalDownloadBytes(std::uint64_t bytes) override { return total_ += bytes; }

 private:
  std::string install_;
  std::uint64_t total_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::string install;
  std::uint32_t local = 0;
  std::vector<std::int32_t> versions;
  PatchAddresses at;
  std::string key;
  platform::HttpOptions http;
  int slots = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--install") install = v;
    else if (a == "--local") local = static_cast<std::uint32_t>(std::strtoul(v.c_str(), nullptr, 10));
    else if (a == "--notice") at.notice = v;
    else if (a == "--lists") at.lists = v;
    else if (a == "--files") at.files = v;
    else if (a == "--key") key = v;
    else if (a == "--ca-file") http.extra_ca_file = v;
    else if (a == "--parallel") slots = std::max(1, std::min(CHTTPDownloader::kMaxTransferSlots, std::atoi(v.c_str())));
    else if (a == "--versions") {
      std::stringstream s(v);
      for (std::string item; std::getline(s, item, ',');) versions.push_back(std::atoi(item.c_str()));
    }
  }
  if (install.empty() || versions.empty()) {
    std::fprintf(stderr, "usage: tolmark-patch-driver --install DIR --local N --versions a,b --notice URL "
                         "--lists URL --files URL\n");
    return 2;
  }
  if (install.back() != '\\' && install.back() != '/') install += '\\';
  ConsoleHost host(install);
  CHTTPDownloader engine;
  engine.SetPublicKey(key);
  engine.SetHttpOptions(http);
  VersionFileLists lists;
  std::string failed = RunPatchSequence(engine, host, at, local, versions, &lists, slots);
  if (!failed.empty()) {
    std::fprintf(stderr, "patch failed at %s\n", failed.c_str());
    return 1;
  }
  std::printf("written %lld\n", BytesWritten());
  return 0;
}
