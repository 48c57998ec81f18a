// A SHA-256 taken on a thread of its own, so that reading and writing the
// next blocks of a file overlaps digesting the last ones: a build copies a
// large file at the speed of the slower of the two, not of both in turn.
// Blocks are digested in the order they are handed over; a few buffers go
// round between the caller and the thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/crypto.h"

namespace chunks {

class BackgroundDigest {
 public:
  using Block = std::vector<unsigned char>;

  BackgroundDigest();
  ~BackgroundDigest();  // ends the thread, whatever was handed over
  BackgroundDigest(const BackgroundDigest&) = delete;
  BackgroundDigest& operator=(const BackgroundDigest&) = delete;

  // A buffer to fill (its old contents are garbage); waits while every
  // buffer is queued.
  Block Take();
  // Digests `block` after the blocks handed over before it.
  void Add(Block block);
  // The digest of every block added; waits for the queue to drain.
  crypto::Sha256Digest Finish();

 private:
  void Run();

  static constexpr std::size_t kBuffers = 3;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> queued_;
  std::vector<Block> free_;
  std::size_t in_use_ = 0;  // taken and not yet added back
  bool busy_ = false;       // the thread digests a block
  bool ending_ = false;
  crypto::Sha256 sha_;
  std::thread thread_;
};

}  // namespace chunks
