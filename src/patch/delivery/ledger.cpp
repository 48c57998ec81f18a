/*
 * Keeps running totals so that Read need not add up the files. Under the mutex, bytes_total_ is
 * the sum of every file's planned bytes and bytes_done_ the sum of the reached ones, with reached
 * never above planned. Each change to a file therefore adjusts the totals by the difference.
 */
#include "patch/delivery/ledger.h"

#include <algorithm>

namespace delivery {

void Ledger::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counted on rather than reset, so a new step does not repeat an earlier step's number.
  ++sequence_;
  files_.clear();
  files_done_ = 0;
  bytes_total_ = bytes_done_ = 0;
  shown_ = nullptr;
  shown_name_.clear();
}

void Ledger::Plan(const void* key, std::uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++sequence_;
  File& f = files_[key];
  f.sized = bytes > 0;
  // The file's old share is taken out before the new one goes in. Planned again from 100 to 60
  // bytes with 80 reached, it lowers the total by 40 and the done bytes by 20.
  bytes_total_ = bytes_total_ - f.planned + bytes;
  bytes_done_ -= f.reached;
  f.planned = bytes;
  f.reached = f.done ? bytes : std::min(f.reached, bytes);
  bytes_done_ += f.reached;
}

bool Ledger::HasFile(const void* key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return files_.count(key) != 0;
}

// The caller must hold the mutex, also while it uses the returned pointer.
Ledger::File* Ledger::Find(const void* key) {
  auto it = files_.find(key);
  return it == files_.end() ? nullptr : &it->second;
}

void Ledger::Begin(const void* key, const std::string& name, std::uint64_t bytes) {
  // HasFile and Plan lock the mutex themselves, and it is not recursive, so they must run before
  // the lock below.
  if (!HasFile(key)) Plan(key, bytes);
  std::lock_guard<std::mutex> lock(mutex_);
  ++sequence_;
  shown_ = key;
  shown_name_ = name;
}

// A transfer that starts over from the beginning reports positions below
// the one reached: the bytes counted stay, so the total is never passed.
void Ledger::Reach(const void* key, std::uint64_t position) {
  std::lock_guard<std::mutex> lock(mutex_);
  File* f = Find(key);
  if (!f || f->done) return;
  ++sequence_;
  if (!f->sized && position > f->planned) {
    bytes_total_ += position - f->planned;
    f->planned = position;
  }
  std::uint64_t reached = std::min(position, f->planned);
  if (reached <= f->reached) return;
  bytes_done_ += reached - f->reached;
  f->reached = reached;
}

void Ledger::Finish(const void* key) {
  std::lock_guard<std::mutex> lock(mutex_);
  File* f = Find(key);
  if (!f || f->done) return;
  ++sequence_;
  f->done = true;
  // Counts whatever was not reported: a file reused whole may never have called Reach.
  bytes_done_ += f->planned - f->reached;
  f->reached = f->planned;
  ++files_done_;
}

Snapshot Ledger::Read() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Snapshot s;
  s.files_done = files_done_;
  s.files_total = static_cast<std::int32_t>(files_.size());
  s.bytes_done = bytes_done_;
  s.bytes_total = bytes_total_;
  s.file = shown_name_;
  s.sequence = sequence_;
  auto it = files_.find(shown_);
  if (shown_ && it != files_.end()) {
    s.file_done = it->second.reached;
    s.file_total = it->second.planned;
  }
  return s;
}

}  // namespace delivery
