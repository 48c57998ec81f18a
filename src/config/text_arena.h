// Storage for the many short texts of a loaded table: each is copied, with
// its terminator, into large shared blocks, so that a table of thousands of
// text cells costs a few allocations rather than one per cell. Addresses
// stay valid until Clear() or destruction.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

class TextArena {
 public:
  // A copy of `text` followed by a NUL; null when memory runs out.
  const char* Store(std::string_view text) {
    const std::size_t need = text.size() + 1;
    if (need > kBlockBytes / 4) return StoreAlone(text);  // a long text gets a block of its own
    if (used_ + need > kBlockBytes || blocks_.empty() || alone_last_) {
      if (!AddBlock(kBlockBytes)) return nullptr;
      used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\0';
    used_ += need;
    return at;
  }

  void Clear() {
    blocks_.clear();
    used_ = 0;
    alone_last_ = false;
  }

 private:
  static constexpr std::size_t kBlockBytes = 16384;

  bool AddBlock(std::size_t bytes) {
    std::unique_ptr<char[]> block(new (std::nothrow) char[bytes]);
    if (!block) return false;
    blocks_.push_back(std::move(block));
    alone_last_ = false;
    return true;
  }

  const char* StoreAlone(std::string_view text) {
    if (!AddBlock(text.size() + 1)) return nullptr;
    alone_last_ = true;
    char* at = blocks_.back().get();
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\0';
    return at;
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;     // bytes taken in the last shared block
  bool alone_last_ = false;  // the last block holds one long text
};
