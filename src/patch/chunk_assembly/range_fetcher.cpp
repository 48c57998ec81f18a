#include "patch/chunk_assembly/range_fetcher.h"

#include "patch/delivery/range_header.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace chunks {
namespace {

bool Stopped(const StopCheck& stop) { return stop && stop(); }

// Reads the decimal number at text[*pos], moving *pos past it.
bool ReadNumber(const std::string& text, std::size_t* pos, std::uint64_t* value) {
  std::size_t start = *pos;
  *value = 0;
  while (*pos < text.size() && text[*pos] >= '0' && text[*pos] <= '9') {
    if (*value > (UINT64_MAX - 9) / 10) return false;
    *value = *value * 10 + static_cast<unsigned>(text[*pos] - '0');
    ++*pos;
  }
  return *pos > start;
}

bool Expect(const std::string& text, std::size_t* pos, char c) {
  if (*pos >= text.size() || text[*pos] != c) return false;
  ++*pos;
  return true;
}

}  // namespace

bool ContentRangeMatches(const std::string& content_range, std::uint64_t offset, std::uint64_t length) {
  const std::string unit = "bytes ";
  if (content_range.compare(0, unit.size(), unit) != 0) return false;
  std::size_t pos = unit.size();
  std::uint64_t first = 0, last = 0, total = 0;
  if (!ReadNumber(content_range, &pos, &first) || !Expect(content_range, &pos, '-') ||
      !ReadNumber(content_range, &pos, &last) || !Expect(content_range, &pos, '/'))
    return false;
  bool total_ok = content_range.compare(pos, std::string::npos, "*") == 0 ||
                  (ReadNumber(content_range, &pos, &total) && pos == content_range.size() && total > last);
  return total_ok && first == offset && last == offset + length - 1;
}

std::string PackUrl(const std::string& base, const crypto::Sha256Digest& pack_sha256) {
  std::string url = base;
  if (url.empty() || url.back() != '/') url += '/';
  return url + PackPath(pack_sha256);
}

FetchResult RangeFetcher::Fetch(const std::string& url, std::uint64_t offset, std::uint64_t length,
                                const RangeSink& sink, const StopCheck& stop, std::string* why) {
  if (length == 0) return FetchResult::kOk;
  bool whole = false;
  FetchResult r = Open(url, offset, length, &whole, why);
  if (r == FetchResult::kOk && whole) r = Skip(offset, stop, why);
  if (r == FetchResult::kOk) r = Stream(length, sink, stop, why);
  // A 206 read to its end leaves its connection for the next range; a
  // whole pack is dropped mid-answer, with its connection.
  if (r == FetchResult::kOk && !whole && !AtEnd()) {
    *why = url + ": more bytes than the range asked";
    r = FetchResult::kFailed;
  }
  // A whole pack, bytes the sink refused or a stop leave the rest of the
  // answer unread: the connection goes with it rather than reading it all.
  if (whole || r == FetchResult::kRefused || r == FetchResult::kStopped) transport_->Drop();
  else transport_->Close();
  return r;
}

// The ceiling covers what either answer may need: the range alone (206) or
// the pack up to the range's end (200); a byte past it is an error.
FetchResult RangeFetcher::Open(const std::string& url, std::uint64_t offset, std::uint64_t length, bool* whole,
                               std::string* why) {
  transport_->LimitBody(static_cast<std::int64_t>(offset + length));
  if (transport_->OpenWithHeader(url, delivery::RangeHeader(static_cast<std::int64_t>(offset), static_cast<std::int64_t>(length))) != platform::HttpTransport::OpenResult::kOk) {
    *why = url + ": no answer";
    return FetchResult::kFailed;
  }
  const int status = transport_->Status();
  const std::int64_t content_length = transport_->ContentLength();
  if (status == 206) {
    if (!ContentRangeMatches(transport_->ContentRange(), offset, length) ||
        (content_length >= 0 && static_cast<std::uint64_t>(content_length) != length)) {
      *why = url + ": answered range \"" + transport_->ContentRange() + "\" for " + delivery::RangeHeader(static_cast<std::int64_t>(offset), static_cast<std::int64_t>(length));
      return FetchResult::kFailed;
    }
    return FetchResult::kOk;
  }
  if (status == 200) {
    *whole = true;
    if (content_length >= 0 && static_cast<std::uint64_t>(content_length) < offset + length) {
      *why = url + ": the whole pack is shorter than the range";
      return FetchResult::kFailed;
    }
    return FetchResult::kOk;
  }
  *why = url + ": status " + std::to_string(status);
  return FetchResult::kFailed;
}

FetchResult RangeFetcher::Skip(std::uint64_t bytes, const StopCheck& stop, std::string* why) {
  return Stream(bytes, [](const unsigned char*, std::size_t) { return true; }, stop, why);
}

FetchResult RangeFetcher::Stream(std::uint64_t length, const RangeSink& sink, const StopCheck& stop,
                                 std::string* why) {
  std::uint64_t done = 0;
  while (done < length) {
    if (Stopped(stop)) return FetchResult::kStopped;
    std::uint32_t want = static_cast<std::uint32_t>(std::min<std::uint64_t>(block_.size(), length - done));
    std::uint32_t got = 0;
    if (!transport_->Read(block_.data(), want, &got) || got == 0) {
      *why = "the answer ended " + std::to_string(length - done) + " bytes early";
      return FetchResult::kFailed;
    }
    if (!sink(block_.data(), got)) return FetchResult::kRefused;
    done += got;
  }
  return FetchResult::kOk;
}

bool RangeFetcher::AtEnd() {
  std::uint32_t got = 0;
  unsigned char extra;
  return transport_->Read(&extra, 1, &got) && got == 0;
}

}  // namespace chunks
