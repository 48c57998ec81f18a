/*
 * Opens the address, accepts only status 200 and gathers the answer block by block until a read
 * brings no bytes. Every way out closes the transport, failures through Failed, which also fills
 * in the reason.
 */
#include "patch/trust/bounded_fetch.h"

namespace trust {
namespace {

FetchResult Failed(platform::HttpTransport& t, FetchResult result, std::string* why, const std::string& text) {
  t.Close();
  *why = text;
  return result;
}

}  // namespace

// After a failure the body may still hold the bytes received so far, so it counts only with kOk.
FetchResult FetchBounded(platform::HttpTransport& t, const std::string& url, std::size_t ceiling, std::string* body,
                         std::string* why) {
  body->clear();
  t.LimitBody(static_cast<std::int64_t>(ceiling));
  if (t.Open(url) != platform::HttpTransport::OpenResult::kOk)
    return Failed(t, FetchResult::kNetworkFailed, why, url + ": no connection, or too slow to answer");
  if (t.Status() != 200) return Failed(t, FetchResult::kHttpError, why, url + ": HTTP status " + std::to_string(t.Status()));
  char block[16384];
  for (;;) {
    std::uint32_t got = 0;
    if (!t.Read(block, sizeof block, &got)) {
      if (body->size() > ceiling) break;
      return Failed(t, FetchResult::kNetworkFailed, why, url + ": the transfer broke off or was too slow");
    }
    if (got == 0) break;
    body->append(block, got);
    if (body->size() > ceiling) break;
  }
  // A body of exactly the ceiling passes; one byte more is refused.
  if (body->size() > ceiling)
    return Failed(t, FetchResult::kTooLarge, why, url + ": larger than " + std::to_string(ceiling) + " bytes");
  t.Close();
  return FetchResult::kOk;
}

}  // namespace trust
