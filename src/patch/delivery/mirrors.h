// The mirrors of the trusted version record and what this run has learned
// of them. An address under one mirror base can be asked under each of the
// others; all of them serve one record's files, and every file is checked
// against that record's manifests, so any mirror may serve any file.
//
// One rule for every file: the mirrors are asked in the record's order,
// except that a mirror that failed (in any way) is asked last for the rest
// of the run, after those that have not failed. A mirror that never
// answers so costs its time-out once per run, not once per file; one that
// fails some files and serves others well (a cache that kept old archives)
// is not asked first again because its other files arrive.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace delivery {

class Mirrors {
 public:
  // The bases in the record's order; none: every address stands alone.
  // What the run learned of a base stays when it is listed again.
  void SetBases(const std::vector<std::string>& bases);
  std::vector<std::string> Bases() const;

  // The address under each base in the order to ask them, or the address
  // alone when it lies under no base.
  std::vector<std::string> Candidates(const std::string& address) const;
  // `bases` (roots of the same layout, not necessarily the record's) in the
  // order to ask them: those that have not failed first, in their order.
  std::vector<std::string> Order(const std::vector<std::string>& bases) const;
  // How many bases may serve `address` (1 when it lies under none).
  std::size_t Count(const std::string& address) const;

  // The mirror of `url` (an address under a base, or a base) failed.
  void Failed(const std::string& url);

 private:
  // The base `address` lies under and the path below it; false when none.
  bool Split(const std::string& address, std::size_t* base, std::string* path) const;
  std::string BaseOf(const std::string& url) const;
  std::vector<std::string> OrderLocked(const std::vector<std::string>& bases) const;

  mutable std::mutex mutex_;  // asked from every transfer
  std::vector<std::string> bases_;
  std::vector<std::string> failed_;  // in the order they failed, most recent last
};

// The root of a base address that ends in one of the layout's folders
// ("<root>/lists", "/files", "/notice"): what Failed and Served name.
std::string RootOf(const std::string& base);

}  // namespace delivery
