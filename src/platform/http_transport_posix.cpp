#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/http_transport.h"

namespace platform {

namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWithNoCase(const char* text, size_t len, const char* prefix) {
  size_t n = std::strlen(prefix);
  return len >= n && strncasecmp(text, prefix, n) == 0;
}

std::string Trimmed(const char* text, size_t len) {
  std::string s(text, len);
  size_t b = s.find_first_not_of(" \t\r\n");
  size_t e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Spaces, controls and bytes above 127 travel percent-encoded, as the
// Windows URL parser sends them.
std::string EscapeUnsafe(const std::string& url) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7F) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// libcurl pushes data through callbacks; this adapts it to the pull style
// the engine uses by driving a multi handle only while the buffer is empty,
// so no more than one network read is ever held here.
class CurlTransport : public HttpTransport {
 public:
  explicit CurlTransport(const HttpOptions& options) : options_(options) { GlobalInit(); }
  ~CurlTransport() override { Close(); }
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  OpenResult Open(const std::string& url) override { return OpenRequest(url, false); }
  OpenResult OpenHead(const std::string& url) override { return OpenRequest(url, true); }

  bool Resend(const std::string& header) override {
    if (!easy_) return false;
    curl_multi_remove_handle(multi_, easy_);
    if (headers_) curl_slist_free_all(headers_);
    headers_ = curl_slist_append(nullptr, header.c_str());
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    return Start();
  }

  int Status() override { return status_; }
  std::int64_t ContentLength() override { return content_length_; }
  std::string ContentRange() override { return content_range_; }

 private:
  OpenResult OpenRequest(const std::string& url, bool head) {
    Close();
    multi_ = curl_multi_init();
    easy_ = curl_easy_init();
    if (!multi_ || !easy_) {
      Close();
      return OpenResult::kSessionFailed;
    }
    curl_easy_setopt(easy_, CURLOPT_URL, EscapeUnsafe(url).c_str());
    if (head) curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, options_.agent.c_str());
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed as WinINet follows them, to http(s) only.
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    if (!options_.extra_ca_file.empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, options_.extra_ca_file.c_str());
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransport::OnBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransport::OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    long seconds = static_cast<long>((options_.receive_timeout_ms + 999) / 1000);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, seconds);
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, seconds);
    return Start() ? OpenResult::kOk : (Close(), OpenResult::kRequestFailed);
  }

 public:
  bool QueryAvailable(std::uint32_t* bytes) override {
    *bytes = 0;
    if (!easy_) return false;
    FillBuffer();
    *bytes = static_cast<std::uint32_t>(std::min<size_t>(Buffered(), UINT32_MAX));
    return true;
  }

  bool Read(void* buffer, std::uint32_t size, std::uint32_t* got) override {
    *got = 0;
    if (!easy_) return false;
    FillBuffer();
    size_t n = std::min<size_t>(size, Buffered());
    std::memcpy(buffer, body_.data() + read_pos_, n);
    read_pos_ += n;
    *got = static_cast<std::uint32_t>(n);
    // The end of a failed transfer (cut connection, time-out) is a read error.
    return n > 0 || result_ == CURLE_OK;
  }

  void Close() override {
    if (multi_ && easy_) curl_multi_remove_handle(multi_, easy_);
    if (easy_) curl_easy_cleanup(easy_);
    if (multi_) curl_multi_cleanup(multi_);
    if (headers_) curl_slist_free_all(headers_);
    easy_ = nullptr;
    multi_ = nullptr;
    headers_ = nullptr;
    ResetResponse();
  }

  bool IsOpen() const override { return easy_ != nullptr; }

 private:
  void ResetResponse() {
    status_ = 0;
    content_length_ = -1;
    content_range_.clear();
    head_done_ = false;
    done_ = false;
    result_ = CURLE_OK;
    body_.clear();
    read_pos_ = 0;
  }

  // Runs the request until its response head is in.
  bool Start() {
    ResetResponse();
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return false;
    while (!head_done_ && !done_) Pump();
    return head_done_;
  }

  size_t Buffered() const { return body_.size() - read_pos_; }

  void FillBuffer() {
    if (Buffered() == 0) {
      body_.clear();
      read_pos_ = 0;
    }
    while (Buffered() == 0 && !done_) Pump();
  }

  void Pump() {
    int running = 0;
    if (curl_multi_perform(multi_, &running) != CURLM_OK) {
      done_ = true;
      result_ = CURLE_RECV_ERROR;
      return;
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg == CURLMSG_DONE) {
        done_ = true;
        result_ = msg->data.result;
      }
    }
    if (!done_ && Buffered() == 0 && !(head_done_ && !body_.empty())) {
      curl_multi_poll(multi_, nullptr, 0, 200, nullptr);
    }
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<CurlTransport*>(self);
    t->head_done_ = true;
    t->body_.append(data, size * count);
    return size * count;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<CurlTransport*>(self);
    size_t len = size * count;
    if (StartsWithNoCase(data, len, "HTTP/")) {
      // A new status line (after an interim 100 answer) starts a new head.
      t->content_length_ = -1;
      t->content_range_.clear();
      const char* sp = static_cast<const char*>(std::memchr(data, ' ', len));
      t->status_ = sp ? std::atoi(sp + 1) : 0;
    } else if (StartsWithNoCase(data, len, "Content-Length:")) {
      std::string v = Trimmed(data + 15, len - 15);
      char* end = nullptr;
      long long n = std::strtoll(v.c_str(), &end, 10);
      t->content_length_ = (!v.empty() && *end == '\0' && n >= 0) ? n : -1;
    } else if (StartsWithNoCase(data, len, "Content-Range:")) {
      t->content_range_ = Trimmed(data + 14, len - 14);
    } else if (Trimmed(data, len).empty() && t->status_ >= 200) {
      t->head_done_ = true;
    }
    return len;
  }

  HttpOptions options_;
  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  int status_ = 0;
  std::int64_t content_length_ = -1;
  std::string content_range_;
  bool head_done_ = false;
  bool done_ = false;
  CURLcode result_ = CURLE_OK;
  std::string body_;
  size_t read_pos_ = 0;
};

}  // namespace

std::unique_ptr<HttpTransport> CreateHttpTransport(const HttpOptions& options) {
  return std::make_unique<CurlTransport>(options);
}

bool IsValidHttpAddress(const std::string& url) {
  GlobalInit();
  CURLU* h = curl_url();
  if (!h) return false;
  bool ok = false;
  if (curl_url_set(h, CURLUPART_URL, EscapeUnsafe(url).c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(h, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(h, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
      ok = (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0) && host[0] != '\0';
    }
    curl_free(scheme);
    curl_free(host);
  }
  curl_url_cleanup(h);
  return ok;
}

}  // namespace platform
