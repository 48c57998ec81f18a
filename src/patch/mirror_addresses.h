// The mirrors of the trusted version record, as the engine's requests use
// them: an address under one mirror base can be asked under each of the
// others, in the record's order. All of them serve one record's files, and
// every file is checked against that record's manifests, so a run may take
// each file from whichever mirror answers.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class MirrorAddresses {
 public:
  // The bases in the order to try them; none: every address stands alone.
  void SetBases(const std::vector<std::string>& bases);

  // The address under each base, starting after the base that served the
  // same path last (a path asked again is asked because that base failed
  // it), or the address alone when it lies under no base.
  std::vector<std::string> Candidates(const std::string& address);
  // How many bases may serve `address` (1 when it lies under none).
  std::size_t Count(const std::string& address);
  // The candidate `index` (of the last Candidates of `address`) answered.
  void Served(const std::string& address, std::size_t index);

 private:
  // The base `address` lies under and the path below it; false when none.
  bool Split(const std::string& address, std::size_t* base, std::string* path) const;

  std::mutex mutex_;  // asked from every transfer slot
  std::vector<std::string> bases_;
  std::unordered_map<std::string, std::size_t> last_served_;  // path -> base index
};
