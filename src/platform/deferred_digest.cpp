#include "platform/deferred_digest.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace crypto {

struct DeferredState {
  Sha256 sha;
  bool done = false;  // guarded by the worker's mutex
  Sha256Digest digest{};
};

struct DeferredBlock {
  static constexpr std::size_t kBytes = 128u << 10;
  std::unique_ptr<unsigned char[]> bytes{new unsigned char[kBytes]};
  std::size_t size = 0;
};

namespace {

// The one digesting thread and the pool of blocks on their way to it.
class DigestWorker {
 public:
  // Never destroyed: the thread waits on it until the program ends, and
  // joining it from a static destructor could hang an exiting program.
  static DigestWorker& Shared() {
    static DigestWorker* worker = new DigestWorker;
    return *worker;
  }

  std::unique_ptr<DeferredBlock> Take() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return !free_.empty() || made_ < kMaxBlocks; });
    if (free_.empty()) {
      ++made_;
      return std::make_unique<DeferredBlock>();
    }
    std::unique_ptr<DeferredBlock> block = std::move(free_.back());
    free_.pop_back();
    block->size = 0;
    return block;
  }

  void GiveBack(std::unique_ptr<DeferredBlock> block) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      free_.push_back(std::move(block));
    }
    changed_.notify_all();
  }

  // `block` may be null for a stream's end with no bytes left over.
  void Add(std::shared_ptr<DeferredState> state, std::unique_ptr<DeferredBlock> block, bool last) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!thread_started_) {
        std::thread([this] { Run(); }).detach();
        thread_started_ = true;
      }
      queue_.push_back({std::move(state), std::move(block), last});
    }
    changed_.notify_all();
  }

  Sha256Digest Wait(const DeferredState& state) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return state.done; });
    return state.digest;
  }

 private:
  struct Item {
    std::shared_ptr<DeferredState> state;
    std::unique_ptr<DeferredBlock> block;
    bool last = false;
  };

  // Enough that every stream open at once holds one while the thread
  // digests others; 4 MiB in all.
  static constexpr std::size_t kMaxBlocks = 32;

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return !queue_.empty(); });
      Item item = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      if (item.block) item.state->sha.Update(item.block->bytes.get(), item.block->size);
      Sha256Digest digest{};
      if (item.last) digest = item.state->sha.Final();
      lock.lock();
      if (item.block) free_.push_back(std::move(item.block));
      if (item.last) {
        item.state->digest = digest;
        item.state->done = true;
      }
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item> queue_;
  std::vector<std::unique_ptr<DeferredBlock>> free_;
  std::size_t made_ = 0;
  bool thread_started_ = false;
};

}  // namespace

Sha256Digest PendingSha256::Wait() const { return DigestWorker::Shared().Wait(*state_); }

DeferredSha256::DeferredSha256() : state_(std::make_shared<DeferredState>()) {}

DeferredSha256::~DeferredSha256() {
  if (current_) DigestWorker::Shared().GiveBack(std::move(current_));
}

void DeferredSha256::Update(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    if (!current_) current_ = DigestWorker::Shared().Take();
    const std::size_t n = std::min(size, DeferredBlock::kBytes - current_->size);
    std::memcpy(current_->bytes.get() + current_->size, p, n);
    current_->size += n;
    p += n, size -= n;
    if (current_->size == DeferredBlock::kBytes) DigestWorker::Shared().Add(state_, std::move(current_), false);
  }
}

PendingSha256 DeferredSha256::Finish() {
  DigestWorker::Shared().Add(state_, std::move(current_), true);
  return PendingSha256(state_);
}

}  // namespace crypto
