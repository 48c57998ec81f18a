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
    char* at = nullptr;
    if (need > kBlockBytes / 4) {  // a long text gets a block of its own
      at = NewBlock(own_, need);
    } else {
      if (shared_.empty() || used_ + need > kBlockBytes) {
        if (!NewBlock(shared_, kBlockBytes)) return nullptr;
        used_ = 0;
      }
      at = shared_.back().get() + used_;
      used_ += need;
    }
    if (!at) return nullptr;
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\0';
    return at;
  }

  void Clear() {
    shared_.clear();
    own_.clear();
    used_ = 0;
  }

 private:
  using Blocks = std::vector<std::unique_ptr<char[]>>;
  static constexpr std::size_t kBlockBytes = 16384;

  static char* NewBlock(Blocks& blocks, std::size_t bytes) {
    std::unique_ptr<char[]> block(new (std::nothrow) char[bytes]);
    if (!block) return nullptr;
    blocks.push_back(std::move(block));
    return blocks.back().get();
  }

  Blocks shared_;         // short texts, packed
  Blocks own_;            // long texts, one block each
  std::size_t used_ = 0;  // bytes taken in the last shared block
};
