// The floor the patch engine is measured against: what fetching and
// installing the same archives needs at least. Each archive is fetched
// over one kept-alive connection per thread (100,000-byte reads through the
// platform's transport: libcurl natively, WinINet on Windows) into memory
// and its one member inflated straight into the client folder.
//   tolmark-patch-floor JOBS [--threads N]
// JOBS holds one "URL<TAB>destination path" line per archive.
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/http_transport.h"

namespace {

struct Job {
  std::string url, dest;
};

std::uint32_t Le(const std::string& s, size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

bool Fetch(platform::HttpTransport& t, const std::string& url, std::string* body) {
  body->clear();
  if (t.Open(url) != platform::HttpTransport::OpenResult::kOk || t.Status() != 200) return false;
  std::vector<char> buf(100000);
  std::uint32_t available = 0, got = 0;
  while (t.QueryAvailable(&available) && t.Read(buf.data(), 100000, &got) && got > 0) body->append(buf.data(), got);
  t.Close();
  return true;
}

// The one member of a zip, found through the central directory, written out.
bool InflateMember(const std::string& zip, const std::string& dest) {
  size_t eocd = zip.rfind(std::string("PK\x05\x06", 4));
  if (eocd == std::string::npos || eocd + 22 > zip.size()) return false;
  size_t cd = Le(zip, eocd + 16, 4);
  if (cd + 46 > zip.size()) return false;
  std::uint32_t method = Le(zip, cd + 10, 2), packed = Le(zip, cd + 20, 4), size = Le(zip, cd + 24, 4);
  size_t local = Le(zip, cd + 42, 4);
  if (local + 30 > zip.size()) return false;
  size_t data = local + 30 + Le(zip, local + 26, 2) + Le(zip, local + 28, 2);
  if (data + packed > zip.size()) return false;
  std::string out(size, '\0');
  if (method == 0) {
    out.assign(zip, data, packed);
  } else {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + data));
    z.avail_in = packed;
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = size;
    int r = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (r != Z_STREAM_END) return false;
  }
  std::FILE* f = std::fopen(dest.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tolmark-patch-floor JOBS [--threads N]\n");
    return 2;
  }
  int threads = argc >= 4 && std::strcmp(argv[2], "--threads") == 0 ? std::atoi(argv[3]) : 1;
  std::vector<Job> jobs;
  std::ifstream in(argv[1]);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t tab = line.find('\t');
    if (tab != std::string::npos) jobs.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  std::atomic<size_t> next{0};
  std::atomic<int> failed{0};
  auto work = [&] {
    auto t = platform::CreateHttpTransport({});
    std::string body;
    for (size_t i; (i = next++) < jobs.size();) {
      if (!Fetch(*t, jobs[i].url, &body) || !InflateMember(body, jobs[i].dest)) {
        std::fprintf(stderr, "failed: %s\n", jobs[i].url.c_str());
        ++failed;
      }
    }
  };
  std::vector<std::thread> pool;
  for (int i = 1; i < threads; ++i) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return failed ? 1 : 0;
}
