/*
 * The end is inclusive: offset 100 with length 50 gives "bytes=100-149".
 */
#include "patch/delivery/range_header.h"

namespace delivery {

std::string RangeHeader(std::int64_t offset, std::int64_t length) {
  std::string header = "Range: bytes=" + std::to_string(offset) + "-";
  if (length >= 0) header += std::to_string(offset + length - 1);
  return header;
}

}  // namespace delivery
