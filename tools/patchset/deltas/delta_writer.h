// The binary deltas of one publication: for every changed file of at least
// a threshold, a zstd delta from each distinct copy players of the recent
// versions hold (deltas/delta_bases.h), kept only where it is smaller than
// the other ways to the file would cost those players (the archive; the
// chunks they lack and the index, when the file has chunks). Each delta is
// named by its SHA-256 (files/.deltas/<sha256>.zst), never rewritten, and
// bound in the manifest beside the row that installs the file.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "deltas/delta_bases.h"
#include "patch/manifest/manifest.h"

namespace patchset {

// Small: a script or a table of a few KiB rebuilt each release costs its
// archive otherwise (the last patch of five real releases of a compiler:
// 10 KiB served at 64 KiB, 6 KiB at 4 KiB, for a 2 KiB zstd floor).
inline constexpr std::uint64_t kDefaultDeltaThreshold = 4 * 1024;
inline constexpr int kDefaultDeltaVersions = 3;

// A file the version installs anew.
struct DeltaTarget {
  std::string install_path;  // list bytes, "\" separated
  std::string source;        // the file on the build host
  manifest::FileDigest file;
  std::uint64_t archive_size = 0;  // what it costs fetched whole
  std::optional<manifest::ChunkBinding> chunks;  // its index in the new version
};

struct DeltaInput {
  std::string tree;
  std::uint64_t threshold = kDefaultDeltaThreshold;
  const std::map<std::string, std::vector<DeltaBase>>* bases = nullptr;
  // Writes the bytes of `base` (its archive's member) to `path`.
  std::function<bool(const DeltaBase& base, const std::string& path, std::string* error)> extract;
};

struct DeltaFigures {
  std::size_t written = 0, kept = 0, not_worth = 0;  // kept: already in the tree
  std::uint64_t bytes = 0;  // of the deltas bound
};

bool WriteDeltas(const DeltaInput& in, const std::vector<DeltaTarget>& targets,
                 std::vector<manifest::DeltaBinding>* out, DeltaFigures* figures, std::string* error);

std::string DeltaFiguresText(const DeltaFigures& figures);

}  // namespace patchset
