#include <windows.h>
#include <wininet.h>

#include <cstdlib>
#include <cstring>

#include "platform/http_transport.h"

namespace platform {

namespace {

class InetHandle {
 public:
  InetHandle() = default;
  ~InetHandle() { Reset(); }
  InetHandle(const InetHandle&) = delete;
  InetHandle& operator=(const InetHandle&) = delete;
  void Reset(HINTERNET h = nullptr) {
    if (h_) ::InternetCloseHandle(h_);
    h_ = h;
  }
  HINTERNET get() const { return h_; }

 private:
  HINTERNET h_ = nullptr;
};

class WinInetTransport : public HttpTransport {
 public:
  explicit WinInetTransport(const HttpOptions& options) : options_(options) {}
  ~WinInetTransport() override { Close(); }
  WinInetTransport(const WinInetTransport&) = delete;
  WinInetTransport& operator=(const WinInetTransport&) = delete;

  OpenResult Open(const std::string& url) override {
    Close();
    session_.Reset(::InternetOpenA(options_.agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session_.get()) return OpenResult::kSessionFailed;
    DWORD timeout = options_.receive_timeout_ms;
    ::InternetSetOptionA(session_.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    ::InternetSetOptionA(session_.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
    // Spaces and other unsafe characters travel percent-encoded.
    char canonical[2048] = {};
    DWORD size = sizeof canonical;
    std::string address = ::InternetCanonicalizeUrlA(url.c_str(), canonical, &size, 0) ? canonical : url;
    // RELOAD alone still writes every download into the cache.
    request_.Reset(::InternetOpenUrlA(session_.get(), address.c_str(), nullptr, 0,
                                      INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0));
    if (!request_.get()) {
      session_.Reset();
      return OpenResult::kRequestFailed;
    }
    return OpenResult::kOk;
  }

  OpenResult OpenHead(const std::string& url) override {
    Close();
    session_.Reset(::InternetOpenA(options_.agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session_.get()) return OpenResult::kSessionFailed;
    char canonical[2048] = {};
    DWORD size = sizeof canonical;
    if (!::InternetCanonicalizeUrlA(url.c_str(), canonical, &size, 0)) return OpenResult::kRequestFailed;
    char host[256] = {}, path[2048] = {};
    URL_COMPONENTSA parts;
    std::memset(&parts, 0, sizeof parts);
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof host;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof path;
    if (!::InternetCrackUrlA(canonical, 0, 0, &parts)) return OpenResult::kRequestFailed;
    connection_.Reset(::InternetConnectA(session_.get(), host, parts.nPort, nullptr, nullptr,
                                         INTERNET_SERVICE_HTTP, 0, 0));
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                  (parts.nScheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0);
    if (connection_.get())
      request_.Reset(::HttpOpenRequestA(connection_.get(), "HEAD", path, nullptr, nullptr, nullptr, flags, 0));
    if (!request_.get() || !::HttpSendRequestA(request_.get(), nullptr, 0, nullptr, 0)) {
      Close();
      return OpenResult::kRequestFailed;
    }
    return OpenResult::kOk;
  }

  bool Resend(const std::string& header) override {
    if (!request_.get()) return false;
    return ::HttpSendRequestA(request_.get(), header.c_str(), static_cast<DWORD>(header.size()), nullptr, 0) != 0;
  }

  int Status() override {
    DWORD status = 0, size = sizeof status;
    if (!request_.get() ||
        !::HttpQueryInfoA(request_.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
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
    if (!request_.get() || !::InternetQueryDataAvailable(request_.get(), &n, 0, 0)) return false;
    *bytes = n;
    return true;
  }

  bool Read(void* buffer, std::uint32_t size, std::uint32_t* got) override {
    DWORD n = 0;
    *got = 0;
    if (!request_.get() || !::InternetReadFile(request_.get(), buffer, size, &n)) return false;
    *got = n;
    return true;
  }

  void Close() override {
    request_.Reset();
    connection_.Reset();
    session_.Reset();
  }

  bool IsOpen() const override { return request_.get() != nullptr; }

 private:
  std::string Query(DWORD what) {
    char buf[256] = {};
    DWORD size = sizeof buf - 1;
    if (!request_.get() || !::HttpQueryInfoA(request_.get(), what, buf, &size, nullptr)) return std::string();
    return std::string(buf, size);
  }

  HttpOptions options_;
  InetHandle session_;
  InetHandle connection_;  // only for HEAD requests
  InetHandle request_;
};

}  // namespace

std::unique_ptr<HttpTransport> CreateHttpTransport(const HttpOptions& options) {
  return std::make_unique<WinInetTransport>(options);
}

bool IsValidHttpAddress(const std::string& url) {
  char canonical[2048] = {};
  DWORD size = sizeof canonical;
  if (!::InternetCanonicalizeUrlA(url.c_str(), canonical, &size, 0)) return false;
  URL_COMPONENTSA parts;
  std::memset(&parts, 0, sizeof parts);
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = 1;
  parts.dwHostNameLength = 1;
  parts.dwUrlPathLength = 1;
  if (!::InternetCrackUrlA(canonical, 0, 0, &parts)) return false;
  // Without a scheme the parser still answers TRUE, with scheme -1 and a made-up host.
  return (parts.nScheme == INTERNET_SCHEME_HTTP || parts.nScheme == INTERNET_SCHEME_HTTPS) &&
         parts.dwHostNameLength > 0;
}

}  // namespace platform
