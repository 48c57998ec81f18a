// Little-endian fixed-width fields, written into a string and read back from
// a view with every read bounded by what is left. The index format is
// little-endian whatever the machine, so bytes are placed one by one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace chunks {

class ByteWriter {
 public:
  void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U32(std::uint32_t v) { Le(v, 4); }
  void U64(std::uint64_t v) { Le(v, 8); }
  void Raw(const void* data, std::size_t size) { out_.append(static_cast<const char*>(data), size); }
  template <std::size_t N>
  void Bytes(const std::array<unsigned char, N>& bytes) { Raw(bytes.data(), N); }
  // Moves the buffer out, so this is the last call on a writer.
  std::string Take() { return std::move(out_); }

 private:
  // Lowest byte first: U32(0x01020304) appends 04 03 02 01.
  void Le(std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  }
  std::string out_;
};

// Reads fields from the front of a view it does not own, so the bytes must outlive the reader. A
// read that finds too little left returns false, consumes nothing and leaves its output unchanged.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : rest_(bytes) {}

  std::size_t Left() const { return rest_.size(); }
  // The result points into the source bytes rather than copying them.
  bool View(std::size_t size, std::string_view* out) {
    if (rest_.size() < size) return false;
    *out = rest_.substr(0, size);
    rest_.remove_prefix(size);
    return true;
  }
  bool U8(std::uint8_t* v) {
    std::uint64_t wide = 0;
    if (!Le(1, &wide)) return false;
    *v = static_cast<std::uint8_t>(wide);
    return true;
  }
  bool U32(std::uint32_t* v) {
    std::uint64_t wide = 0;
    if (!Le(4, &wide)) return false;
    *v = static_cast<std::uint32_t>(wide);
    return true;
  }
  bool U64(std::uint64_t* v) { return Le(8, v); }
  template <std::size_t N>
  bool Bytes(std::array<unsigned char, N>* out) {
    std::string_view field;
    if (!View(N, &field)) return false;
    for (std::size_t i = 0; i < N; ++i) (*out)[i] = static_cast<unsigned char>(field[i]);
    return true;
  }

 private:
  bool Le(std::size_t width, std::uint64_t* v) {
    std::string_view field;
    if (!View(width, &field)) return false;
    *v = 0;
    // The cast to unsigned char keeps a byte such as 0x80 from sign-extending over the higher
    // bytes, and widening to 64 bits first makes shifts of up to 56 valid.
    for (std::size_t i = 0; i < width; ++i) *v |= std::uint64_t(static_cast<unsigned char>(field[i])) << (8 * i);
    return true;
  }
  std::string_view rest_;
};

}  // namespace chunks
