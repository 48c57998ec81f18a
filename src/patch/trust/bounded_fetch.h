// Fetches a small file whole into memory, never more than a ceiling: the
// transfer ends at the ceiling plus one byte whatever the server's
// Content-Length says, so a server that sends without end costs nothing
// beyond it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/http_transport.h"

namespace trust {

enum class FetchResult { kOk, kNetworkFailed, kHttpError, kTooLarge };

FetchResult FetchBounded(platform::HttpTransport& transport, const std::string& url, std::size_t ceiling,
                         std::string* body, std::string* why);

}  // namespace trust
