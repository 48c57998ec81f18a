// The one way a request asks for part of a file: a single
// "Range: bytes=a-b" (or "a-" for the rest), never several ranges in one.
#pragma once

#include <cstdint>
#include <string>

namespace delivery {

// Bytes [offset, offset + length); a negative length asks for the rest.
std::string RangeHeader(std::int64_t offset, std::int64_t length = -1);

}  // namespace delivery
