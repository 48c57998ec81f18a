// SHA-256 digests that are wanted later than the bytes go by: a file
// unpacked now is checked only once the whole patch is unpacked. One thread
// for the whole program digests the blocks of every such stream in the
// order they were handed over, on the core that the transfer and the
// unpacking leave free, so the unpacking never waits for its own digest.
// The blocks go round a fixed pool: a stream that runs ahead of the thread
// waits for a block instead of piling up memory.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/crypto.h"

namespace crypto {

struct DeferredBlock;
struct DeferredState;

// The digest of a finished stream, ready once the thread reaches its end.
class PendingSha256 {
 public:
  explicit PendingSha256(std::shared_ptr<DeferredState> state) : state_(std::move(state)) {}
  Sha256Digest Wait() const;

 private:
  std::shared_ptr<DeferredState> state_;
};

class DeferredSha256 {
 public:
  DeferredSha256();
  ~DeferredSha256();  // a stream given up on gives its block back
  DeferredSha256(const DeferredSha256&) = delete;
  DeferredSha256& operator=(const DeferredSha256&) = delete;

  // Copies the bytes in; a full block is handed to the thread.
  void Update(const void* data, std::size_t size);
  // No more bytes: the rest is handed over, and the digest comes later.
  PendingSha256 Finish();

 private:
  std::shared_ptr<DeferredState> state_;
  std::unique_ptr<DeferredBlock> current_;
};

}  // namespace crypto
