/*
 * Flushes queued files on worker threads: Add queues a path and starts the threads on first use,
 * and Work flushes it outside the lock. WaitAll returns once the queue is empty and no flush is
 * running. One mutex guards the queue, the busy count, the first failure and the flushed names.
 */
#include "patch/install/install_flusher.h"

#include "patch/patch_paths.h"
#include "platform/flush_file.h"

namespace {

// Makes a/B.txt and A\b.txt one key.
std::string Key(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return patchpath::ToLowerAnsi(path);
}

}  // namespace

InstallFlusher::InstallFlusher(Flush flush) : flush_(flush ? std::move(flush) : Flush(platform::FlushFileAt)) {}

InstallFlusher::~InstallFlusher() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void InstallFlusher::Add(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(path);
    if (threads_.empty())
      for (std::size_t i = 0; i < kThreads; ++i) threads_.emplace_back([this] { Work(); });
  }
  work_.notify_one();
}

bool InstallFlusher::WaitAll(std::string* failed) {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
  bool ok = first_failure_.empty();
  if (!ok && failed) *failed = first_failure_;
  // Cleared so that the next WaitAll reports only later failures; flushed_ stays until Forget.
  first_failure_.clear();
  return ok;
}

void InstallFlusher::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return quit_ || !queue_.empty(); });
    if (queue_.empty()) return;  // quit with nothing left to flush
    std::string path = std::move(queue_.front());
    queue_.pop_front();
    // Counted before the lock is released, or WaitAll could see an empty queue and return while
    // this file is still being flushed.
    ++busy_;
    lock.unlock();
    bool ok = flush_(path);
    lock.lock();
    --busy_;
    if (!ok && first_failure_.empty()) first_failure_ = path;
    if (ok) flushed_.insert(Key(path));
    if (queue_.empty() && busy_ == 0) idle_.notify_all();
  }
}

bool InstallFlusher::WasFlushed(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  return flushed_.count(Key(path)) != 0;
}

void InstallFlusher::Forget() {
  std::lock_guard<std::mutex> lock(mutex_);
  flushed_.clear();
}
