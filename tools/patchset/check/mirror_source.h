// A mirror as the check reads it: every file asked through the launcher's
// delivery room (its transports, ceilings and error pages), so a mirror
// passes only when it serves what a launcher would be served. Sizes come
// from a HEAD request; archives and packs are fetched and hashed only when
// asked to (--deep), the rest (records, roots, indexes, manifests, lists,
// notices, chunk indexes) always, since they are small and what they say
// decides what else is fetched.
#pragma once

#include <string>

#include "patch/delivery/room.h"
#include "source.h"

namespace patchset::check {

class MirrorSource : public Source {
 public:
  // `base`: the mirror's base address, under which notice/, lists/ and
  // files/ lie as in the tree.
  MirrorSource(std::string base, bool deep);

  std::string Where(const std::string& path) const override { return base_ + "/" + path; }
  Got Read(const std::string& path, std::size_t ceiling, std::string* bytes, std::string* why) override;
  Got Size(const std::string& path, std::uint64_t* size, std::string* why) override;
  Got Hash(const std::string& path, std::uint64_t ceiling, FileHash* out, std::string* why) override;
  bool Deep(const std::string&) const override { return deep_; }

 private:
  std::string base_;
  bool deep_;
  // Set once a request found no server: the rest fail at once rather than
  // each waiting out its own time-out.
  bool unreachable_ = false;
  delivery::Room room_;

  Got Answer(const delivery::Room::Small& got, std::string* why);
  bool Unreachable(std::string* why) const;
};

}  // namespace patchset::check
