/*
 * Hashes blocks in order on a worker thread, with one mutex guarding the queue and the buffers: a
 * caller repeats Take, fill and Add, then calls Finish once, since that closes the hash.
 */
#include "patch/chunks/build/background_digest.h"

namespace chunks {

BackgroundDigest::BackgroundDigest() : thread_([this] { Run(); }) {}

BackgroundDigest::~BackgroundDigest() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

BackgroundDigest::Block BackgroundDigest::Take() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Taken, queued and digesting blocks count together: with one of each the limit of 3 is reached,
  // and Take waits until Run frees a buffer.
  changed_.wait(lock, [&] { return !free_.empty() || in_use_ + queued_.size() + (busy_ ? 1 : 0) < kBuffers; });
  ++in_use_;
  if (free_.empty()) return Block();
  Block block = std::move(free_.back());
  free_.pop_back();
  return block;
}

void BackgroundDigest::Add(Block block) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --in_use_;
    queued_.push_back(std::move(block));
  }
  changed_.notify_all();
}

crypto::Sha256Digest BackgroundDigest::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return queued_.empty() && !busy_; });
  return sha_.Final();
}

void BackgroundDigest::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return ending_ || !queued_.empty(); });
    if (queued_.empty()) return;  // ending, nothing left
    Block block = std::move(queued_.front());
    queued_.pop_front();
    busy_ = true;
    // Unlocked so that Take and Add can go on meanwhile; busy_ keeps Finish from closing sha_
    // during the update.
    lock.unlock();
    sha_.Update(block.data(), block.size());
    lock.lock();
    busy_ = false;
    free_.push_back(std::move(block));
    changed_.notify_all();
  }
}

}  // namespace chunks
