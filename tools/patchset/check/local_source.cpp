/*
 * Answers the checks from a folder on disk. Each disk access goes through Probe first, which sorts
 * out absent and irregular files and gives the size that Read and Hash hold against their ceiling
 * before opening the file. Only Read looks at the overlay; Size and Hash go to the disk even for
 * an overlaid path.
 */
#include "local_source.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "patch/archive/archive_hasher.h"

namespace fs = std::filesystem;

namespace patchset::check {
namespace {

// A missing file and a folder standing where a file should are both a
// file the launcher cannot fetch.
Got Probe(const fs::path& p, std::uint64_t* size, std::string* why) {
  std::error_code ec;
  const fs::file_status st = fs::status(p, ec);
  // An absent file may set ec as well, so a status error is taken as missing and why is left
  // alone.
  if (ec || !fs::exists(st)) return Got::kMissing;
  if (!fs::is_regular_file(st)) {
    *why = "not a plain file";
    return Got::kFailed;
  }
  *size = fs::file_size(p, ec);
  if (!ec) return Got::kOk;
  *why = ec.message();
  return Got::kFailed;
}

}  // namespace

Got LocalSource::Read(const std::string& path, std::size_t ceiling, std::string* bytes, std::string* why) {
  auto it = overlay_.find(path);
  if (it != overlay_.end()) {
    *bytes = it->second;
    return bytes->size() > ceiling ? Got::kTooLarge : Got::kOk;
  }
  const fs::path p = fs::u8path(tree_) / fs::u8path(path);
  std::uint64_t size = 0;
  const Got got = Probe(p, &size, why);
  if (got != Got::kOk) return got;
  // Tested before the buffer is sized, so an oversized file costs no memory.
  if (size > ceiling) return Got::kTooLarge;
  std::ifstream in(p, std::ios::binary);
  bytes->assign(static_cast<std::size_t>(size), '\0');
  // The read must deliver the full measured size; a file cut short since Probe looked at it ends
  // as kFailed.
  if (in && in.read(bytes->data(), static_cast<std::streamsize>(size))) return Got::kOk;
  *why = "cannot be read";
  return Got::kFailed;
}

Got LocalSource::Size(const std::string& path, std::uint64_t* size, std::string* why) {
  return Probe(fs::u8path(tree_) / fs::u8path(path), size, why);
}

Got LocalSource::Hash(const std::string& path, std::uint64_t ceiling, FileHash* out, std::string* why) {
  const fs::path p = fs::u8path(tree_) / fs::u8path(path);
  std::uint64_t size = 0;
  const Got got = Probe(p, &size, why);
  if (got != Got::kOk) return got;
  if (size > ceiling) return Got::kTooLarge;
  std::ifstream in(p, std::ios::binary);
  ArchiveHasher hasher(true);
  std::vector<char> block(256 << 10);
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    // The last read usually comes up short and fails the stream, yet its bytes still count: a file
    // of 300 KiB gives 256 KiB, then 44 KiB, and the loop ends.
    if (in.gcount() > 0) hasher.Update(block.data(), static_cast<std::size_t>(in.gcount()));
  }
  // Reaching the end is the only good way out of the loop. A file that did not open never sets
  // eof, so it fails here too.
  if (!in.eof()) {
    *why = "cannot be read";
    return Got::kFailed;
  }
  out->list_digest = hasher.ListDigest();
  out->digest = hasher.Digest();
  return Got::kOk;
}

}  // namespace patchset::check
