// A SHA-256 taken on a thread of its own, so that reading and writing the
// next blocks of a stream overlaps digesting the last ones: a large file is
// copied and checked at the speed of the slower of the two, not of both in
// turn. Blocks are digested in the order they are handed over; a few
// buffers go round between the caller and the thread. A short stream is
// digested on the caller's thread and starts no other: most archives and
// unpacked files are, each on the thread of its own transfer.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/crypto.h"

namespace crypto {

class BackgroundSha256 {
 public:
  using Block = std::vector<unsigned char>;

  BackgroundSha256() = default;
  ~BackgroundSha256();  // ends the thread, once it has digested what it holds
  BackgroundSha256(const BackgroundSha256&) = delete;
  BackgroundSha256& operator=(const BackgroundSha256&) = delete;

  // Copies the bytes in: digested at once while the stream is short, later
  // handed over a block at a time.
  void Update(const void* data, std::size_t size);
  // Without a copy: a buffer to fill (its old contents are garbage; waits
  // while every buffer is queued), then handed over whole.
  Block Take();
  void Add(Block block);
  // The digest of everything given; waits for the thread to catch up.
  Sha256Digest Final();

 private:
  void Start();
  void Run();

  static constexpr std::size_t kBuffers = 3;
  // Update's blocks: each long stream open at once holds a few of them,
  // and the launcher unpacks and fetches several at a time.
  static constexpr std::size_t kBlockBytes = 128u << 10;
  static constexpr std::uint64_t kInlineBytes = 8u << 20;  // digested on the caller's thread

  Sha256 sha_;
  std::uint64_t inline_bytes_ = 0;
  Block current_;  // Update's block being filled
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> queued_;
  std::vector<Block> free_;
  std::size_t in_use_ = 0;  // taken and not yet handed back
  bool busy_ = false;       // the thread digests a block
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace crypto
