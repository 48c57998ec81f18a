// Deltas between two versions of a small file held in memory: a manifest,
// or a chunk index. These are not bound by any signed file: the launcher
// knows the digest of the file it wants (the version index binds each
// manifest, the manifest each chunk index) and of the one it holds, so a
// delta is found by that pair of digests and trusted for nothing; what it
// builds must be the file wanted, to the byte, or it is dropped and the
// file fetched whole.
//
// Their names and frames: docs/formats/deltas.md.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/crypto.h"

namespace delta {

// "<base hex>-<result hex>.zst": the name of the delta from one to the other.
std::string PairName(const crypto::Sha256Digest& base, const crypto::Sha256Digest& result);

// The delta that turns `reference` into `target`; false when zstd fails.
bool MakeTextDelta(std::string_view reference, std::string_view target, std::string* out);

// What `delta` builds from `reference`, refused (false, `why`) when it is
// not a frame over that reference, or builds anything but `result_size`
// bytes. The caller checks the digest.
bool ApplyTextDelta(std::string_view reference, std::string_view delta, std::size_t result_size, std::string* out,
                    std::string* why);

}  // namespace delta
