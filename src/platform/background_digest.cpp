/*
 * Hashes a stream on the caller's thread while it is short, then passes blocks through a queue to
 * one worker that returns the emptied buffers for reuse. The mutex guards the queue, the free list
 * and the counters, but not the hash state, which the caller touches only before the worker starts
 * or after it has gone idle.
 */
#include "platform/background_digest.h"

#include <algorithm>

namespace crypto {

BackgroundSha256::~BackgroundSha256() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BackgroundSha256::Start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void BackgroundSha256::Update(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  // Updates of 5 MiB and then 4 MiB hash the first inline and queue the whole second, as 9 exceeds
  // 8. Once the worker runs, this path stays shut to keep the bytes in order.
  if (!thread_.joinable() && inline_bytes_ + size <= kInlineBytes) {
    sha_.Update(p, size);
    inline_bytes_ += size;
    return;
  }
  while (size > 0) {
    if (current_.capacity() == 0) {
      current_ = Take();
      current_.clear();
      current_.reserve(kBlockBytes);
    }
    const std::size_t n = std::min(size, kBlockBytes - current_.size());
    current_.insert(current_.end(), p, p + n);
    p += n, size -= n;
    if (current_.size() == kBlockBytes) Add(std::move(current_)), current_ = Block();
  }
}

BackgroundSha256::Block BackgroundSha256::Take() {
  Start();
  std::unique_lock<std::mutex> lock(mutex_);
  // One buffer taken, one queued and one being digested make 3, so the caller waits until the
  // worker frees one.
  changed_.wait(lock, [&] { return !free_.empty() || in_use_ + queued_.size() + (busy_ ? 1 : 0) < kBuffers; });
  ++in_use_;
  if (free_.empty()) return Block();
  Block block = std::move(free_.back());
  free_.pop_back();
  return block;
}

void BackgroundSha256::Add(Block block) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --in_use_;
    queued_.push_back(std::move(block));
  }
  changed_.notify_all();
}

Sha256Digest BackgroundSha256::Final() {
  if (!current_.empty()) Add(std::move(current_)), current_ = Block();
  if (thread_.joinable()) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return queued_.empty() && !busy_; });
  }
  return sha_.Final();
}

void BackgroundSha256::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return ending_ || !queued_.empty(); });
    if (queued_.empty()) return;  // ending, nothing left
    Block block = std::move(queued_.front());
    queued_.pop_front();
    busy_ = true;
    lock.unlock();
    sha_.Update(block.data(), block.size());
    lock.lock();
    busy_ = false;
    free_.push_back(std::move(block));
    changed_.notify_all();
  }
}

}  // namespace crypto
