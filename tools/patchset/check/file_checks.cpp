/*
 * Turns what a Source answers about a file into problem lines, for small files read whole and
 * large ones measured or hashed. The large-file checks ask First before anything else, so a path
 * named by several manifests is fetched once and its problems are worded against the first that
 * named it. Deep then chooses between hashing the file and asking only for its size.
 */
#include "file_checks.h"

#include <limits>

namespace patchset::check {
namespace {

// Writes nothing for kOk, so callers pass every result through. The ceiling matters only for
// kTooLarge; callers that merely ask for a size pass 0.
void ReportGot(Findings& f, const std::string& path, Got got, const std::string& why, std::uint64_t ceiling) {
  switch (got) {
    case Got::kOk: return;
    case Got::kMissing: f.Problem(path, "missing"); return;
    case Got::kTooLarge:
      f.Problem(path, "larger than the " + std::to_string(ceiling) + " bytes launchers read");
      return;
    case Got::kFailed: f.Problem(path, "cannot be read (" + why + ")"); return;
  }
}

}  // namespace

bool ReadSmall(Findings& f, const std::string& path, std::size_t ceiling, std::string* bytes) {
  std::string why;
  // The answer is ignored: this counts the path, and the file is read even when a caller such as
  // CheckChunkBinding has already marked it.
  f.First(path);
  const Got got = f.source().Read(path, ceiling, bytes, &why);
  ReportGot(f, path, got, why, ceiling);
  return got == Got::kOk;
}

bool SameDigest(Findings& f, const std::string& path, const manifest::FileDigest& got,
                const manifest::FileDigest& want, const std::string& by) {
  // A wrong size ends the comparison, so one bad file gives one problem and not two.
  if (got.size != want.size) {
    f.Problem(path, "has " + std::to_string(got.size) + " bytes; " + by + " says " + std::to_string(want.size));
    return false;
  }
  if (got.sha256 != want.sha256) {
    f.Problem(path, "its SHA-256 differs from what " + by + " says");
    return false;
  }
  return true;
}

void CheckLargeFile(Findings& f, const std::string& path, const manifest::FileDigest& want, const std::string& by) {
  if (!f.First(path)) return;
  std::string why;
  Source& s = f.source();
  if (s.Deep(path)) {
    FileHash hash;
    // One byte past the size vouched for shows a longer file without
    // reading all of it.
    const std::uint64_t ceiling = want.size < std::numeric_limits<std::uint64_t>::max() ? want.size + 1 : want.size;
    // With 100 bytes vouched for, the ceiling is 101: a local file of 101 bytes is hashed and
    // fails in SameDigest, one of 102 is kTooLarge. The largest possible size gets no extra byte,
    // because adding one would wrap to 0.
    const Got got = s.Hash(path, ceiling, &hash, &why);
    if (got == Got::kTooLarge) {
      f.Problem(path, "is larger than the " + std::to_string(want.size) + " bytes " + by + " says");
      return;
    }
    ReportGot(f, path, got, why, ceiling);
    if (got == Got::kOk) SameDigest(f, path, hash.digest, want, by);
    return;
  }
  std::uint64_t size = 0;
  const Got got = s.Size(path, &size, &why);
  ReportGot(f, path, got, why, 0);
  if (got == Got::kOk && size != want.size)
    f.Problem(path, "has " + std::to_string(size) + " bytes; " + by + " says " + std::to_string(want.size));
}

void CheckListedArchive(Findings& f, const std::string& path, std::int32_t want, const std::string& list) {
  if (!f.First(path)) return;
  std::string why;
  Source& s = f.source();
  // The list gives no size to compare with, so without hashing only the file's presence is judged
  // and the measured size is dropped.
  if (!s.Deep(path)) {
    std::uint64_t size = 0;
    ReportGot(f, path, s.Size(path, &size, &why), why, 0);
    return;
  }
  FileHash hash;
  const std::uint64_t ceiling = std::numeric_limits<std::uint64_t>::max();
  const Got got = s.Hash(path, ceiling, &hash, &why);
  ReportGot(f, path, got, why, ceiling);
  if (got == Got::kOk && hash.list_digest != want)
    f.Problem(path, "its digest " + std::to_string(hash.list_digest) + " differs from the " + std::to_string(want) +
                        " that " + list + " gives it");
}

}  // namespace patchset::check
