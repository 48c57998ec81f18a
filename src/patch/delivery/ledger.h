// The byte and file accounting of a download step. Transfers tell it when a
// file begins (again, after a failure on another mirror), how far it has
// come and when it is done; it keeps the counts right however many
// transfers run at once and however often a file starts over: a file
// counts once, its bytes count up to its planned size and no further, and
// a file that failed for good never counts as done.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "patch/delivery/snapshot.h"

namespace delivery {

class Ledger {
 public:
  // A new step: no file started, nothing planned.
  void Start();
  // One file of the step and the bytes its transfer is expected to bring
  // (its archive, or the ranges of a build from chunks). `key` names it for
  // the calls below.
  void Plan(const void* key, std::uint64_t bytes);
  // The file begins a transfer (first, or again): it becomes the file shown.
  // One not planned is planned here with `bytes`.
  void Begin(const void* key, const std::string& name, std::uint64_t bytes);
  // `position` bytes of the file's transfer have arrived. A file planned
  // with no size (its server gave none) grows the total as it comes.
  void Reach(const void* key, std::uint64_t position);
  // The file is delivered (fetched, reused whole, or built).
  void Finish(const void* key);

  Snapshot Read() const;

 private:
  struct File {
    std::uint64_t planned = 0;
    std::uint64_t reached = 0;
    bool done = false;
    bool sized = true;  // planned with a known size
  };
  File* Find(const void* key);
  bool HasFile(const void* key) const;

  mutable std::mutex mutex_;
  std::map<const void*, File> files_;
  std::int32_t files_done_ = 0;
  std::uint64_t bytes_total_ = 0;
  std::uint64_t bytes_done_ = 0;
  std::uint64_t sequence_ = 0;  // every change counts one
  const void* shown_ = nullptr;
  std::string shown_name_;
};

}  // namespace delivery
