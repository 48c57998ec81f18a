/*
 * Turns an address under one mirror base into the same path under each base, and remembers per
 * path which base answered, so that a repeated request starts at the next one. The public methods
 * lock mutex_; Split expects it held.
 */
#include "patch/mirror_addresses.h"

void MirrorAddresses::SetBases(const std::vector<std::string>& bases) {
  std::lock_guard<std::mutex> lock(mutex_);
  bases_ = bases;
  // The stored values are indexes into the old bases_.
  last_served_.clear();
}

bool MirrorAddresses::Split(const std::string& address, std::size_t* base, std::string* path) const {
  for (std::size_t i = 0; i < bases_.size(); ++i) {
    const std::string& b = bases_[i];
    // The slash test keeps base "m/p" from matching "m/patch/x"; the path keeps its slash for
    // rejoining.
    if (address.size() > b.size() && address.compare(0, b.size(), b) == 0 && address[b.size()] == '/') {
      *base = i;
      *path = address.substr(b.size());
      return true;
    }
  }
  return false;
}

std::vector<std::string> MirrorAddresses::Candidates(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t base = 0;
  std::string path;
  if (!Split(address, &base, &path)) return {address};
  auto it = last_served_.find(path);
  // With three bases and 2 served last, the order is 0, 1, 2.
  std::size_t first = it == last_served_.end() ? base : (it->second + 1) % bases_.size();
  std::vector<std::string> out;
  for (std::size_t k = 0; k < bases_.size(); ++k) out.push_back(bases_[(first + k) % bases_.size()] + path);
  return out;
}

std::size_t MirrorAddresses::Count(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t base = 0;
  std::string path;
  return Split(address, &base, &path) ? bases_.size() : 1;
}

void MirrorAddresses::Served(const std::string& address, std::size_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t base = 0;
  std::string path;
  if (!Split(address, &base, &path)) return;
  auto it = last_served_.find(path);
  // Must repeat the start Candidates used, so record before the path's entry changes: start 2,
  // index 1 gives base 0 of three.
  std::size_t first = it == last_served_.end() ? base : (it->second + 1) % bases_.size();
  last_served_[path] = (first + index) % bases_.size();
}
