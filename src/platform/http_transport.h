// One HTTP request at a time, read in the pull style of WinINet: open an
// address (status and length known afterwards), ask how many bytes are
// available, read, and, on the same request, send again with a Range header.
// WinINet on Windows, libcurl elsewhere.
//
// A transport keeps its connections open from one request to the next (one
// per server) until it is destroyed; a request whose answer was read to its
// end leaves its connection ready for the next. One transport serves one
// thread; several transports may run at once on several threads, each with
// its own connections.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class HttpTransport {
 public:
  enum class OpenResult { kOk, kSessionFailed, kRequestFailed };

  virtual ~HttpTransport() = default;

  // Sends a GET request for `url` (on the kept-alive connection when there is
  // one) and waits for the response head.
  virtual OpenResult Open(const std::string& url) = 0;
  // The same with a HEAD request: status and length without any body.
  virtual OpenResult OpenHead(const std::string& url) = 0;
  // A GET with one extra header line ("Range: ..."), in a single request:
  // the way a broken transfer resumes without fetching anything twice.
  virtual OpenResult OpenWithHeader(const std::string& url, const std::string& header) = 0;
  // Sends the open request again with one extra header line ("Range: ...").
  virtual bool Resend(const std::string& header) = 0;
  // HTTP status of the current response (0 when none).
  virtual int Status() = 0;
  // Content-Length of the current response; -1 when none was reported.
  virtual std::int64_t ContentLength() = 0;
  // Content-Range of the current response ("" when none).
  virtual std::string ContentRange() = 0;
  // Bytes that can be read without waiting for the network; 0 at the end.
  virtual bool QueryAvailable(std::uint32_t* bytes) = 0;
  // Reads up to `size` bytes; *got == 0 at the end of the body.
  virtual bool Read(void* buffer, std::uint32_t size, std::uint32_t* got) = 0;
  // Ends the current request; the connection stays for the next request.
  virtual void Close() = 0;
  // Ends the current request mid-answer, its connection with it, reading
  // nothing more of the body: what a reader that cannot take the rest (its
  // disk is full, the bytes are wrong) does instead of Close, which may
  // read the whole rest to keep the connection. libcurl's Close already
  // drops a connection left mid-answer.
  virtual void Drop() { Close(); }
  virtual bool IsOpen() const = 0;

  // The ceiling of the next request opened (Open, OpenHead, OpenWithHeader):
  // its body ends after `bytes` + 1 bytes, whatever its Content-Length says,
  // and reading on fails; the connection is dropped, not drained. Each
  // open takes the ceiling set before it; -1 (or none set) leaves the body
  // unbounded. What a caller needs past the ceiling it never gets, so the
  // caller learns of the excess by the one byte too many.
  void LimitBody(std::int64_t bytes) { next_limit_ = bytes; }

 protected:
  // The ceiling of a request being opened, consumed by the open.
  std::int64_t TakeLimit() {
    std::int64_t limit = next_limit_;
    next_limit_ = -1;
    return limit;
  }

 private:
  std::int64_t next_limit_ = -1;
};

struct HttpOptions {
  std::string agent = "run";
  // A connection that delivers nothing for this long fails.
  unsigned receive_timeout_ms = 60000;
  // A server that does not accept the connection within this long fails.
  unsigned connect_timeout_ms = 10000;
  // A transfer slower than this on average, over any window of
  // rate_window_ms spent waiting for the network, fails: a server that
  // trickles bytes cannot hold a player for ever. Time the reader spends
  // elsewhere (writing to disk, a question on screen) does not count.
  unsigned min_bytes_per_second = 1024;
  unsigned rate_window_ms = 30000;
  // A certificate authority (PEM file) that this transport alone trusts for
  // https instead of the system's: for tests; empty in the launcher.
  std::string extra_ca_file;
};

std::unique_ptr<HttpTransport> CreateHttpTransport(const HttpOptions& options);

// Test seam: a value above 0 replaces the rate window (and the receive
// time-out, when larger) of every transport created afterwards, so that a
// test of a trickling server need not wait half a minute; 0 restores them.
void OverrideRateWindowForTesting(unsigned milliseconds);
// The options a transport made from `options` works with (the seam applied).
HttpOptions EffectiveOptions(const HttpOptions& options);

// The platform's URL parser: true for an absolute http or https address.
bool IsValidHttpAddress(const std::string& url);

}  // namespace platform
