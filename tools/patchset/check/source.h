// Where the check reads a patch tree from: the publisher's folder, or a
// mirror over HTTP through the launcher's own delivery code. Every checker
// reads through this one interface, so the tree and each mirror are held to
// exactly the same rules. Paths are relative to the tree ("lists/latest",
// "files/.chunks/<sha256>.pack"), "/" separated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "patch/manifest/manifest.h"

namespace patchset::check {

enum class Got {
  kOk,
  kMissing,   // no such file (an error page from a mirror)
  kTooLarge,  // above the ceiling the launcher reads
  kFailed,    // could not be read (the reason says why)
};

// What a large file (an archive, a pack) is, taken as its bytes stream past.
struct FileHash {
  manifest::FileDigest digest;  // size and SHA-256
  std::int32_t list_digest = 0;  // the version list's digest column
};

class Source {
 public:
  virtual ~Source() = default;

  // How a problem names the file: "lists/latest" in the tree,
  // "http://host/base/lists/latest" on a mirror.
  virtual std::string Where(const std::string& path) const = 0;
  // The whole file, never more than `ceiling` bytes.
  virtual Got Read(const std::string& path, std::size_t ceiling, std::string* bytes, std::string* why) = 0;
  // The file's size alone.
  virtual Got Size(const std::string& path, std::uint64_t* size, std::string* why) = 0;
  // The file streamed through its digests, never more than `ceiling` bytes.
  virtual Got Hash(const std::string& path, std::uint64_t ceiling, FileHash* out, std::string* why) = 0;
  // Whether the archive or pack at `path` is hashed (true) or only measured.
  virtual bool Deep(const std::string& path) const = 0;
};

}  // namespace patchset::check
