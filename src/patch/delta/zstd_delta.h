// Binary deltas between two versions of one file: a zstd frame compressed
// with the old file as its reference ("patch from"), so that whatever the
// new file shares with the old, wherever it moved, costs a few bytes.
//
// Both sides map their files instead of loading them: the reference, the
// delta and the result are read and written through the page cache, and the
// process holds only zstd's own tables, whatever the file sizes. The window
// covers the whole reference, so a delta is made for one reference and
// applies to that one alone (its SHA-256 is what the manifest binds).
#pragma once

#include <cstdint>
#include <string>

#include "platform/crypto.h"

namespace delta {

// The window a delta of a `reference` byte file into a `target` byte file
// needs: enough to reach back over the whole reference from the end of the
// target; 0 when the files are too large for one zstd window (2 GiB on each
// side at most for the decoder's 31-bit window).
unsigned WindowLogFor(std::uint64_t reference, std::uint64_t target);

struct MakeOptions {
  // 0: by size (19 up to 32 MiB, where it pays: a rebuilt 11 MB program's
  // delta is 0.71x level 9's; 9 above, where level 19 takes many times
  // as long and on some data makes bigger deltas).
  int level = 0;
  // The delta is abandoned as soon as it passes this many bytes (the cost
  // of the other ways to the file): 0 for no bound.
  std::uint64_t budget = 0;
};

enum class MakeResult { kMade, kOverBudget, kTooLarge, kFailed };

// The level MakeOptions' 0 stands for, for a new file of `target_size` bytes.
int LevelFor(std::uint64_t target_size);

// Writes the delta that turns `reference_path` into `target_path` to
// `delta_path` (replaced); `why` says what failed.
MakeResult MakeDelta(const std::string& reference_path, const std::string& target_path,
                     const std::string& delta_path, const MakeOptions& options, std::string* why);

struct ApplyInput {
  std::string reference_path;
  std::string delta_path;
  std::string result_path;  // created (or cut) at exactly result_size bytes
  std::uint64_t result_size = 0;
  crypto::Sha256Digest result_sha256{};
};

enum class ApplyResult { kBuilt, kBadDelta, kWrongResult, kWriteFailed };

// Builds the new file from the reference and the delta, then checks it
// against its signed size and digest. The reference must already have been
// checked against its own digest (see ReferenceMatches). On any result but
// kBuilt the result file is removed.
ApplyResult ApplyDelta(const ApplyInput& in, std::string* why);

// Whether the file at `path` is exactly `size` bytes with this SHA-256,
// read once through ordinary reads (a damaged disk gives an error here, not
// a fault in the middle of building).
bool ReferenceMatches(const std::string& path, std::uint64_t size, const crypto::Sha256Digest& sha256);

}  // namespace delta
