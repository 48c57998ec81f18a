#include "config/name_key.h"

#include <cstring>

namespace {

std::uint32_t Rotl8(std::uint32_t v) { return (v << 8) | (v >> 24); }

}  // namespace

// Two 32-bit halves, each fed every other byte pair of a four-byte group and
// rotated per group; `r` (bytes not yet consumed) ties each byte to its place.
std::uint64_t NameKey(const char* bytes, std::size_t length, std::uint32_t seed) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  std::uint32_t lo = seed & 0xFFFFu;
  std::uint32_t hi = seed >> 16;
  std::uint32_t r = static_cast<std::uint32_t>(length);
  std::size_t i = 0;
  for (; length - i >= 4; i += 4, r -= 4) {
    hi += r + 2u * b[i];
    lo += ((b[i + 1] + r - 1) << 16) + b[i + 1];
    hi += ((b[i + 2] + r - 2) << 8) + b[i + 2];
    lo += ((b[i + 3] + r - 3) << 8) + b[i + 3];
    hi = Rotl8(hi);
    lo = Rotl8(lo);
  }
  std::size_t tail = length - i;
  if (tail >= 1) {
    hi += r + 2u * b[i];
    r -= 1;
  }
  if (tail >= 2) {
    lo += (r << 16) + b[i + 1] * 0x10001u;
    r -= 1;
  }
  if (tail == 3) hi += (r << 8) + b[i + 2] * 0x101u;
  if (tail != 0) {
    hi = Rotl8(hi);
    lo = Rotl8(lo);
  }
  return (static_cast<std::uint64_t>(hi) << 32) | lo;
}

std::uint64_t NameKey(const char* name, std::uint32_t seed) {
  return name ? NameKey(name, std::strlen(name), seed) : 0;
}
