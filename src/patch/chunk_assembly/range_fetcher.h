// One byte range of a pack over the platform's HTTP transport, as a single
// "Range: bytes=a-b" request (never several ranges in one: servers and
// caches differ too much in how they answer those).
//
// 206 with exactly the range asked is the normal answer. A server that
// ignores Range answers 200 with the whole pack: its bytes before the range
// are read and dropped, the range taken, and the request closed there (the
// transport drops the connection rather than reading the rest). Any other
// status, a Content-Range other than the one asked, or a body that ends
// early fails the fetch; another mirror may then be asked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "patch/chunk_assembly/local_chunks.h"
#include "platform/http_transport.h"

namespace chunks {

// Takes a range's bytes in order, as they arrive; false refuses them and
// ends the fetch.
using RangeSink = std::function<bool(const unsigned char* data, std::size_t size)>;

enum class FetchResult {
  kOk,
  kFailed,   // the server or the network failed; another mirror may serve it
  kRefused,  // the sink refused the bytes
  kStopped,  // the stop check said so
};

class RangeFetcher {
 public:
  explicit RangeFetcher(platform::HttpTransport* transport) : transport_(transport), block_(kBlock) {}

  // Bytes [offset, offset + length) of the file at `url` into `sink`;
  // `stop` is asked between blocks. `why` says what failed.
  FetchResult Fetch(const std::string& url, std::uint64_t offset, std::uint64_t length, const RangeSink& sink,
                    const StopCheck& stop, std::string* why);

 private:
  static constexpr std::size_t kBlock = 64 * 1024;

  FetchResult Open(const std::string& url, std::uint64_t offset, std::uint64_t length, bool* whole,
                   std::string* why);
  FetchResult Skip(std::uint64_t bytes, const StopCheck& stop, std::string* why);
  FetchResult Stream(std::uint64_t length, const RangeSink& sink, const StopCheck& stop, std::string* why);
  bool AtEnd();

  platform::HttpTransport* transport_;
  std::vector<unsigned char> block_;
};

// "bytes a-b/total" (total may be "*") naming exactly [offset, offset + length).
bool ContentRangeMatches(const std::string& content_range, std::uint64_t offset, std::uint64_t length);

// A pack's address under one file base address.
std::string PackUrl(const std::string& base, const crypto::Sha256Digest& pack_sha256);

}  // namespace chunks
