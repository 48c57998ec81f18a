/*
 * Masks a text with a repeating 32-bit XOR and undoes it in place on the first read; applying one
 * mask twice restores the bytes, so Get needs the mask that Set was given.
 */
#include "config/masked_setting.h"

#include <cstring>

namespace {

void ApplyMask(char* data, std::size_t length, std::uint32_t mask) {
  for (std::size_t i = 0; i < length; ++i) {
    data[i] = static_cast<char>(data[i] ^ static_cast<char>((mask >> (8 * (i % 4))) & 0xFF));
  }
}

}  // namespace

void MaskedText::Set(const char* text, std::uint32_t mask) {
  if (!text) text = "";
  length_ = std::strlen(text);
  // make_unique zeroes the array, and the extra byte stays outside the masked length, so the
  // unmasked text ends in NUL.
  data_ = std::make_unique<char[]>(length_ + 1);
  std::memcpy(data_.get(), text, length_);
  ApplyMask(data_.get(), length_, mask);
  masked_ = true;
}

const char* MaskedText::Get(std::uint32_t mask) {
  if (!data_) return "";
  if (masked_) {
    ApplyMask(data_.get(), length_, mask);
    masked_ = false;
  }
  return data_.get();
}
