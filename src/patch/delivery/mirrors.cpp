/*
 * Orders mirror addresses by what has failed so far. Split cuts an address into a base and a path,
 * OrderLocked sorts the bases, and Candidates joins the path to each. Failed feeds the list that
 * later orderings read. The public methods take the mutex; the private ones expect it to be held.
 */
#include "patch/delivery/mirrors.h"

#include <algorithm>

namespace delivery {

// "a/files" becomes "a", while a base that is nothing but "/files" is returned whole.
std::string RootOf(const std::string& base) {
  for (const char* folder : {"/lists", "/files", "/notice"}) {
    const std::string f = folder;
    if (base.size() > f.size() && base.compare(base.size() - f.size(), f.size(), f) == 0)
      return base.substr(0, base.size() - f.size());
  }
  return base;
}

void Mirrors::SetBases(const std::vector<std::string>& bases) {
  std::lock_guard<std::mutex> lock(mutex_);
  bases_ = bases;
}

std::vector<std::string> Mirrors::Bases() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bases_;
}

bool Mirrors::Split(const std::string& address, std::size_t* base, std::string* path) const {
  for (std::size_t i = 0; i < bases_.size(); ++i) {
    const std::string& b = bases_[i];
    if (b.empty()) continue;
    // The character after the base must be a separator, or the base must end in one: "m/a" matches
    // "m/a/x" but not "m/ab/x".
    if (address.size() > b.size() && address.compare(0, b.size(), b) == 0 &&
        (address[b.size()] == '/' || b.back() == '/')) {
      *base = i;
      *path = address.substr(b.size());
      return true;
    }
  }
  return false;
}

// With bases A, B, C, where B failed and then A, the first loop gives C and the second adds B, A.
std::vector<std::string> Mirrors::OrderLocked(const std::vector<std::string>& bases) const {
  std::vector<std::string> out;
  for (const std::string& b : bases)
    if (std::find(failed_.begin(), failed_.end(), RootOf(b)) == failed_.end()) out.push_back(b);
  for (const std::string& f : failed_)
    for (const std::string& b : bases)
      if (RootOf(b) == f && std::find(out.begin(), out.end(), b) == out.end()) out.push_back(b);
  return out;
}

std::vector<std::string> Mirrors::Order(const std::vector<std::string>& bases) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return OrderLocked(bases);
}

std::vector<std::string> Mirrors::Candidates(const std::string& address) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t base = 0;
  std::string path;
  if (!Split(address, &base, &path)) return {address};
  std::vector<std::string> out;
  for (const std::string& b : OrderLocked(bases_)) out.push_back(b + path);
  return out;
}

std::size_t Mirrors::Count(const std::string& address) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t base = 0;
  std::string path;
  return Split(address, &base, &path) ? bases_.size() : 1;
}

// An address equal to a base has no path below it, so Split refuses it and RootOf names it
// instead.
std::string Mirrors::BaseOf(const std::string& url) const {
  std::size_t base = 0;
  std::string path;
  if (Split(url, &base, &path)) return bases_[base];
  return RootOf(url);
}

void Mirrors::Failed(const std::string& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string root = BaseOf(url);
  // Removing the earlier entry keeps each root listed once and moves it to the end, to be asked
  // last.
  failed_.erase(std::remove(failed_.begin(), failed_.end(), root), failed_.end());
  failed_.push_back(root);
}

}  // namespace delivery
