// Settings held XOR-masked in memory until first read, so that server
// addresses and the like do not stand in plain text in a memory dump of a
// launcher that has not used them yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class MaskedText {
 public:
  MaskedText() = default;
  MaskedText(const MaskedText&) = delete;
  MaskedText& operator=(const MaskedText&) = delete;

  void Set(const char* text, std::uint32_t mask);
  // The plain text ("" when unset); the first read unmasks it in place.
  const char* Get(std::uint32_t mask);
  bool IsSet() const { return data_ != nullptr; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t length_ = 0;
  bool masked_ = false;
};

class MaskedNumber {
 public:
  void Set(std::uint32_t value, std::uint32_t mask) {
    stored_ = value ^ mask;
    masked_ = true;
  }
  std::uint32_t Get(std::uint32_t mask) const { return masked_ ? stored_ ^ mask : 0; }

 private:
  std::uint32_t stored_ = 0;
  bool masked_ = false;
};
