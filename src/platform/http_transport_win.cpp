#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/http_transport.h"
#include "platform/transfer_guard.h"
#include "platform/wininet_library.h"

namespace platform {

namespace {

class InetHandle {
 public:
  InetHandle() = default;
  ~InetHandle() { Reset(); }
  InetHandle(const InetHandle&) = delete;
  InetHandle& operator=(const InetHandle&) = delete;
  void Reset(HINTERNET h = nullptr) {
    if (h_) WinInet()->InternetCloseHandle(h_);  // a handle exists only once the library is loaded
    h_ = h;
  }
  HINTERNET get() const { return h_; }

 private:
  HINTERNET h_ = nullptr;
};

// The session and the connection handle live as long as the transport:
// WinINet keeps a connection alive for the next request to the same server
// while its session is open, so every request after the first goes out on
// the kept-alive connection. Each transport has its own session, so several
// can run on several threads at once.
class WinInetTransport : public HttpTransport {
 public:
  explicit WinInetTransport(const HttpOptions& options) : options_(EffectiveOptions(options)), guard_(options_) {}
  ~WinInetTransport() override {
    Close();
    connection_.Reset();
    session_.Reset();
  }
  WinInetTransport(const WinInetTransport&) = delete;
  WinInetTransport& operator=(const WinInetTransport&) = delete;

  OpenResult Open(const std::string& url) override { return OpenRequest(url, "GET", ""); }
  OpenResult OpenHead(const std::string& url) override { return OpenRequest(url, "HEAD", ""); }
  OpenResult OpenWithHeader(const std::string& url, const std::string& header) override {
    return OpenRequest(url, "GET", header);
  }

 private:
  struct Target {
    std::string host, path;
    INTERNET_PORT port = 0;
    bool secure = false;
    std::string ConnectionKey() const { return (secure ? "s:" : "h:") + host + ":" + std::to_string(port); }
  };

  static const WinInetLibrary* api() { return WinInet(); }

  bool EnsureSession() {
    if (session_.get()) return true;
    if (!api()) return false;
    session_.Reset(api()->InternetOpenA(options_.agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session_.get()) return false;
    DWORD timeout = options_.receive_timeout_ms;
    api()->InternetSetOptionA(session_.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    DWORD connect = options_.connect_timeout_ms;
    api()->InternetSetOptionA(session_.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
    return true;
  }

  // Bytes outside ASCII (a folder named in the code page) are encoded
  // before the parser sees them: it counts characters, not bytes, and
  // would cut such an address short.
  static std::string EscapeHighBytes(const std::string& url) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : url) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
    return out;
  }

  // Spaces and other unsafe characters travel percent-encoded.
  static bool Split(const std::string& url, Target* out) {
    char canonical[2048] = {};
    DWORD size = sizeof canonical;
    if (!api()->InternetCanonicalizeUrlA(EscapeHighBytes(url).c_str(), canonical, &size, 0)) return false;
    char host[256] = {}, path[2048] = {}, extra[2048] = {};
    URL_COMPONENTSA parts;
    std::memset(&parts, 0, sizeof parts);
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof host;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof path;
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = sizeof extra;
    if (!api()->InternetCrackUrlA(canonical, 0, 0, &parts)) return false;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
    out->host = std::string(host);
    out->path = std::string(path[0] ? path : "/") + extra;
    out->port = parts.nPort;
    out->secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    return true;
  }

  // The connection handle of the target's server, made when the server changes.
  bool EnsureConnection(const Target& target) {
    std::string key = target.ConnectionKey();
    if (connection_.get() && key == connection_key_) return true;
    connection_.Reset(api()->InternetConnectA(session_.get(), target.host.c_str(), target.port, nullptr, nullptr,
                                         INTERNET_SERVICE_HTTP, 0, 0));
    connection_key_ = connection_.get() ? key : std::string();
    return connection_.get() != nullptr;
  }

  OpenResult OpenRequest(const std::string& url, const char* verb, const std::string& header) {
    Close();
    limit_ = TakeLimit();
    delivered_ = 0;
    broken_ = false;
    guard_.Restart();
    if (!EnsureSession()) return OpenResult::kSessionFailed;
    Target target;
    if (!Split(url, &target) || !EnsureConnection(target)) return OpenResult::kRequestFailed;
    // RELOAD alone still writes every download into the cache.
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
                  (target.secure ? INTERNET_FLAG_SECURE : 0);
    request_.Reset(
        api()->HttpOpenRequestA(connection_.get(), verb, target.path.c_str(), nullptr, nullptr, nullptr, flags, 0));
    // Set on the request as well: not every WinINet hands the session's down.
    DWORD receive = options_.receive_timeout_ms;
    if (request_.get())
      api()->InternetSetOptionA(request_.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof receive);
    if (!request_.get() ||
        !api()->HttpSendRequestA(request_.get(), header.empty() ? nullptr : header.c_str(),
                                 static_cast<DWORD>(header.size()), nullptr, 0)) {
      Close();
      return OpenResult::kRequestFailed;
    }
    return OpenResult::kOk;
  }

 public:
  bool Resend(const std::string& header) override {
    if (!request_.get()) return false;
    return api()->HttpSendRequestA(request_.get(), header.c_str(), static_cast<DWORD>(header.size()), nullptr, 0) != 0;
  }

  int Status() override {
    DWORD status = 0, size = sizeof status;
    if (!request_.get() ||
        !api()->HttpQueryInfoA(request_.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
      return 0;
    return static_cast<int>(status);
  }

  std::int64_t ContentLength() override {
    std::string v = Query(HTTP_QUERY_CONTENT_LENGTH);
    if (v.empty()) return -1;
    char* end = nullptr;
    long long n = std::strtoll(v.c_str(), &end, 10);
    return (*end == '\0' && n >= 0) ? n : -1;
  }

  std::string ContentRange() override { return Query(HTTP_QUERY_CONTENT_RANGE); }

  bool QueryAvailable(std::uint32_t* bytes) override {
    DWORD n = 0;
    *bytes = 0;
    if (!request_.get()) return false;
    if (broken_) return Abandon();
    std::uint64_t start = TransferGuard::NowMs();
    bool ok = api()->InternetQueryDataAvailable(request_.get(), &n, 0, 0) != 0;
    guard_.Account(TransferGuard::NowMs() - start, 0);
    if (!ok || guard_.Failed()) return Abandon();
    *bytes = n;
    return true;
  }

  // Past the ceiling one byte more is handed over; the next read fails.
  // Only what has arrived is asked for: a read of more would wait for all
  // of it, and a trickling server would hold it for hours between checks.
  bool Read(void* buffer, std::uint32_t size, std::uint32_t* got) override {
    DWORD n = 0, arrived = 0;
    *got = 0;
    if (!request_.get()) return false;
    if (broken_) return Abandon();
    if (limit_ >= 0) size = static_cast<std::uint32_t>(std::min<std::int64_t>(size, limit_ + 1 - delivered_));
    std::uint64_t start = TransferGuard::NowMs();
    bool ok = api()->InternetQueryDataAvailable(request_.get(), &arrived, 0, 0) != 0;
    if (ok && arrived > 0) size = std::min<std::uint32_t>(size, arrived);
    ok = ok && api()->InternetReadFile(request_.get(), buffer, size, &n) != 0;
    guard_.Account(TransferGuard::NowMs() - start, n);
    if (!ok) return Abandon();
    delivered_ += n;
    *got = n;
    broken_ = guard_.Failed() || (limit_ >= 0 && delivered_ > limit_);
    return n > 0 || !broken_;
  }

  // Ends the request; the session and its kept-alive connection stay for
  // the next one (an answer read to its end leaves the connection reusable).
  // A request given up mid-answer has already dropped its connection.
  void Close() override {
    request_.Reset();
    broken_ = false;
  }

  // Closing an unread request handle makes WinINet read the rest of the
  // answer to keep its connection: a body of many megabytes that nobody
  // takes would cross the network whole.
  void Drop() override { Abandon(); }

  bool IsOpen() const override { return request_.get() != nullptr; }

 private:
  std::string Query(DWORD what) {
    char buf[256] = {};
    DWORD size = sizeof buf - 1;
    if (!request_.get() || !api()->HttpQueryInfoA(request_.get(), what, buf, &size, nullptr)) return std::string();
    return std::string(buf, size);
  }

  // Gives up the request mid-answer: the session goes with it, so that no
  // unread rest of an endless or trickling answer is drained to keep the
  // connection. Returns false, the result of the read that gave up.
  bool Abandon() {
    request_.Reset();
    connection_.Reset();
    connection_key_.clear();
    session_.Reset();
    broken_ = false;
    return false;
  }

  HttpOptions options_;
  TransferGuard guard_;
  std::int64_t limit_ = -1;     // the current request's ceiling
  std::int64_t delivered_ = 0;  // body bytes handed over for the current request
  bool broken_ = false;         // past the ceiling or too slow: the next read fails
  InetHandle session_;
  InetHandle connection_;
  std::string connection_key_;  // scheme, host and port of connection_
  InetHandle request_;
};

}  // namespace

std::unique_ptr<HttpTransport> CreateHttpTransport(const HttpOptions& options) {
  return std::make_unique<WinInetTransport>(options);
}

bool IsValidHttpAddress(const std::string& url) {
  const WinInetLibrary* api = WinInet();
  if (!api) return false;
  char canonical[2048] = {};
  DWORD size = sizeof canonical;
  if (!api->InternetCanonicalizeUrlA(url.c_str(), canonical, &size, 0)) return false;
  URL_COMPONENTSA parts;
  std::memset(&parts, 0, sizeof parts);
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = 1;
  parts.dwHostNameLength = 1;
  parts.dwUrlPathLength = 1;
  if (!api->InternetCrackUrlA(canonical, 0, 0, &parts)) return false;
  // Without a scheme the parser still answers TRUE, with scheme -1 and a made-up host.
  return (parts.nScheme == INTERNET_SCHEME_HTTP || parts.nScheme == INTERNET_SCHEME_HTTPS) &&
         parts.dwHostNameLength > 0;
}

}  // namespace platform
