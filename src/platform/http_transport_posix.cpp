#include <algorithm>
#include <cstring>

#include "platform/curl_library.h"
#include "platform/http_transport.h"
#include "platform/transfer_guard.h"

namespace platform {

namespace {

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
// so no more than one network read is ever held here. The multi handle and
// its easy handle live as long as the transport: the multi handle's
// connection cache keeps each server's connection open from one request to
// the next. Every transport has its own handles, so several can run on
// several threads at once, one connection per server each.
class CurlTransport : public HttpTransport {
 public:
  explicit CurlTransport(const HttpOptions& options)
      : options_(EffectiveOptions(options)), guard_(options_), curl_(Curl()) {}
  ~CurlTransport() override {
    Close();
    if (easy_) curl_->easy_cleanup(easy_);
    if (multi_) curl_->multi_cleanup(multi_);
  }
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  OpenResult Open(const std::string& url) override { return OpenRequest(url, false, ""); }
  OpenResult OpenHead(const std::string& url) override { return OpenRequest(url, true, ""); }
  OpenResult OpenWithHeader(const std::string& url, const std::string& header) override {
    return OpenRequest(url, false, header);
  }

  bool Resend(const std::string& header) override {
    if (!open_) return false;
    // An unfinished answer leaves with its connection; a finished one's
    // connection is taken again.
    curl_->multi_remove_handle(multi_, easy_);
    if (headers_) curl_->slist_free_all(headers_);
    headers_ = curl_->slist_append(nullptr, header.c_str());
    curl_->easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    return Start();
  }

  int Status() override { return status_; }
  std::int64_t ContentLength() override { return content_length_; }
  std::string ContentRange() override { return content_range_; }

 private:
  bool EnsureHandles() {
    if (!curl_) return false;
    if (!multi_) multi_ = curl_->multi_init();
    if (!easy_) easy_ = curl_->easy_init();
    return multi_ && easy_;
  }

  OpenResult OpenRequest(const std::string& url, bool head, const std::string& header) {
    Close();
    if (!EnsureHandles()) return OpenResult::kSessionFailed;
    // A reset keeps the handle's connections; only the options start afresh.
    curl_->easy_reset(easy_);
    curl_->easy_setopt(easy_, CURLOPT_URL, EscapeUnsafe(url).c_str());
    if (head) curl_->easy_setopt(easy_, CURLOPT_NOBODY, 1L);
    curl_->easy_setopt(easy_, CURLOPT_USERAGENT, options_.agent.c_str());
    curl_->easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed as WinINet follows them, to http(s) only.
    curl_->easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_->easy_setopt(easy_, CURLOPT_MAXREDIRS, 5L);
    curl_->easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_->easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    if (!options_.extra_ca_file.empty()) curl_->easy_setopt(easy_, CURLOPT_CAINFO, options_.extra_ca_file.c_str());
    curl_->easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransport::OnBody);
    curl_->easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_->easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransport::OnHeader);
    curl_->easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_->easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout_ms));
    // The pace is kept by the guard (Pump), which counts only the time
    // spent waiting here: curl's own low-speed check would also count the
    // time the reader is away, and end a transfer held by a question.
    limit_ = TakeLimit();
    if (!header.empty()) {
      headers_ = curl_->slist_append(nullptr, header.c_str());
      curl_->easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    }
    open_ = true;
    return Start() ? OpenResult::kOk : (Close(), OpenResult::kRequestFailed);
  }

 public:
  bool QueryAvailable(std::uint32_t* bytes) override {
    *bytes = 0;
    if (!open_) return false;
    FillBuffer();
    *bytes = static_cast<std::uint32_t>(std::min<size_t>(Buffered(), UINT32_MAX));
    return true;
  }

  bool Read(void* buffer, std::uint32_t size, std::uint32_t* got) override {
    *got = 0;
    if (!open_) return false;
    FillBuffer();
    size_t n = std::min<size_t>(size, Buffered());
    std::memcpy(buffer, body_.data() + read_pos_, n);
    read_pos_ += n;
    *got = static_cast<std::uint32_t>(n);
    // The end of a failed transfer (cut connection, time-out) is a read error.
    return n > 0 || result_ == CURLE_OK;
  }

  // Ends the request. A connection whose answer was read to its end stays
  // in the multi handle's cache for the next request; one left mid-answer
  // is closed by libcurl.
  void Close() override {
    if (paused_) curl_->easy_pause(easy_, CURLPAUSE_CONT);  // the next request starts unpaused
    if (open_) curl_->multi_remove_handle(multi_, easy_);
    if (headers_) curl_->slist_free_all(headers_);
    if (easy_) curl_->easy_setopt(easy_, CURLOPT_HTTPHEADER, nullptr);
    headers_ = nullptr;
    open_ = false;
    ResetResponse();
  }

  bool IsOpen() const override { return open_; }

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
    delivered_ = 0;
    paused_ = false;
    guard_.Restart();
  }

  // Runs the request until its response head is in.
  bool Start() {
    ResetResponse();
    if (curl_->multi_add_handle(multi_, easy_) != CURLM_OK) return false;
    while (!head_done_ && !done_) Pump();
    return head_done_;
  }

  size_t Buffered() const { return body_.size() - read_pos_; }

  void FillBuffer() {
    if (Buffered() == 0) {
      body_.clear();
      read_pos_ = 0;
      if (paused_) {
        paused_ = false;
        curl_->easy_pause(easy_, CURLPAUSE_CONT);
      }
    }
    while (Buffered() == 0 && !done_) Pump();
  }

  void Pump() {
    std::uint64_t start = TransferGuard::NowMs();
    size_t before = body_.size();
    PumpOnce();
    guard_.Account(TransferGuard::NowMs() - start, body_.size() - before);
    if (!done_ && guard_.Failed()) {
      done_ = true;
      result_ = CURLE_OPERATION_TIMEDOUT;
    }
  }

  void PumpOnce() {
    int running = 0;
    if (curl_->multi_perform(multi_, &running) != CURLM_OK) {
      done_ = true;
      result_ = CURLE_RECV_ERROR;
      return;
    }
    int left = 0;
    while (CURLMsg* msg = curl_->multi_info_read(multi_, &left)) {
      if (msg->msg == CURLMSG_DONE) {
        done_ = true;
        result_ = msg->data.result;
      }
    }
    if (!done_ && Buffered() == 0 && !(head_done_ && !body_.empty())) {
      curl_->multi_poll(multi_, nullptr, 0, 200, nullptr);
    }
  }

  // Past the ceiling one byte more is kept, then the transfer is aborted
  // (a write callback that takes less than offered ends it). Once a few
  // blocks wait unread, the transfer pauses until the reader has taken
  // them: the body is read from the connection as fast as the reader
  // reads, not as fast as the server sends, so a reader held to a speed
  // limit holds the connection to it too.
  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<CurlTransport*>(self);
    t->head_done_ = true;
    size_t n = size * count;
    if (t->Buffered() >= kBufferedAhead) {
      t->paused_ = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    if (t->limit_ >= 0) {
      std::int64_t room = t->limit_ + 1 - t->delivered_;
      if (room <= 0) return 0;
      if (static_cast<std::int64_t>(n) > room) {
        t->body_.append(data, static_cast<size_t>(room));
        t->delivered_ += room;
        return 0;
      }
    }
    t->body_.append(data, n);
    t->delivered_ += static_cast<std::int64_t>(n);
    return n;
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
  TransferGuard guard_;
  std::int64_t limit_ = -1;      // the current request's ceiling
  std::int64_t delivered_ = 0;   // body bytes taken in by the current request
  bool paused_ = false;          // the body waits in libcurl until the reader takes what is here
  static constexpr size_t kBufferedAhead = 256 * 1024;
  const CurlLibrary* curl_;  // null when libcurl cannot be loaded
  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  bool open_ = false;  // a request is under way on easy_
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
  const CurlLibrary* curl = Curl();
  if (!curl) return false;
  CURLU* h = curl->url();
  if (!h) return false;
  bool ok = false;
  if (curl->url_set(h, CURLUPART_URL, EscapeUnsafe(url).c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl->url_get(h, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl->url_get(h, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
      ok = (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0) && host[0] != '\0';
    }
    curl->free(scheme);
    curl->free(host);
  }
  curl->url_cleanup(h);
  return ok;
}

}  // namespace platform
