// Deterministic test bytes: the same on every machine and every run, so a
// table may pin what the chunker makes of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace chunks_test {

// xorshift64* bytes from `seed`.
inline std::string NoiseBytes(std::size_t size, std::uint64_t seed) {
  std::string out(size, '\0');
  std::uint64_t x = seed | 1;
  for (char& c : out) {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    c = static_cast<char>((x * 0x2545f4914f6cdd1dull) >> 56);
  }
  return out;
}

// Text-like bytes that zstd shrinks well.
inline std::string TextBytes(std::size_t size) {
  static const std::string kLine = "item\t1042\tLong Sword of the North\t+12 attack\t0.75 speed\n";
  std::string out;
  while (out.size() < size) out += kLine + std::to_string(out.size() % 977) + "\n";
  out.resize(size);
  return out;
}

}  // namespace chunks_test
