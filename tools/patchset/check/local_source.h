// The publisher's own folder as the check reads it: every file measured
// and hashed (nothing is cheaper to read than the disk the tree lies on),
// but those the caller says were hashed before.
#pragma once

#include <map>
#include <set>
#include <string>

#include "source.h"

namespace patchset::check {

class LocalSource : public Source {
 public:
  explicit LocalSource(std::string tree) : tree_(std::move(tree)) {}

  // `path` served from memory instead of the folder: the record about to be
  // written is checked before it is renamed into place.
  void Overlay(const std::string& path, std::string bytes) { overlay_[path] = std::move(bytes); }

  std::string Where(const std::string& path) const override { return path; }
  Got Read(const std::string& path, std::size_t ceiling, std::string* bytes, std::string* why) override;
  Got Size(const std::string& path, std::uint64_t* size, std::string* why) override;
  Got Hash(const std::string& path, std::uint64_t ceiling, FileHash* out, std::string* why) override;
  bool Deep(const std::string& path) const override { return !measured_only_.count(path); }

  // These archives and packs are measured, not hashed: the record's gate
  // hashes only what the record it replaces did not reach (that record's
  // own gate hashed the rest), so a daily refresh does not read the tree.
  void MeasureOnly(std::set<std::string> paths) { measured_only_ = std::move(paths); }

 private:
  std::string tree_;
  std::map<std::string, std::string> overlay_;
  std::set<std::string> measured_only_;
};

}  // namespace patchset::check
