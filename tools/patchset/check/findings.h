// What one check of a tree or a mirror found: one line per problem, each
// naming the file and what is wrong with it, and how many files were read.
// Files named by several manifests are checked once.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "source.h"

namespace patchset::check {

class Findings {
 public:
  explicit Findings(Source& source) : source_(source) {}

  Source& source() { return source_; }
  // "lists/7: its SHA-256 differs from lists/7.manifest".
  void Problem(const std::string& path, const std::string& what) {
    problems_.push_back(source_.Where(path) + ": " + what);
  }
  // True the first time `path` is met: it is then checked and counted.
  bool First(const std::string& path) {
    if (!seen_.insert(path).second) return false;
    ++files_;
    return true;
  }

  const std::vector<std::string>& problems() const { return problems_; }
  std::size_t files() const { return files_; }

 private:
  Source& source_;
  std::set<std::string> seen_;
  std::vector<std::string> problems_;
  std::size_t files_ = 0;
};

}  // namespace patchset::check
