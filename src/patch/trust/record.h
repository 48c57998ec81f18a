// The signed newest-version record ("lists/latest"): which client version is
// the newest, signed again by the publisher at every publication and at
// least once a week, so that a launcher can tell a current patch tree from
// an old one replayed or frozen in place. The version server's answer is
// only a hint beside it.
//
// The layout, field by field: docs/formats/record.md.
//
// At most kRecordLimit bytes: some 2,000 versions of six digits fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "patch/manifest/manifest.h"
#include "patch/trust/signed_text.h"

namespace trust {

inline constexpr std::size_t kRecordLimit = 16 * 1024;
inline constexpr char kRecordTag[] = "tolmark-record";
inline constexpr int kRecordFormat = 2;

struct Record {
  std::uint64_t sequence = 0;
  std::int32_t newest = 0;
  std::vector<std::int32_t> versions;  // ascending; the last is `newest`
  std::int64_t issued = 0;
  std::int64_t expires = 0;
  std::uint32_t root = 1;
  manifest::FileDigest index;  // size and SHA-256 of the version index
  std::vector<std::string> mirrors;
};

std::string FormatRecordBody(const Record& r);
// The body and one signature line per seed.
std::string FormatSignedRecord(const Record& r, const std::vector<crypto::SecretSeed>& seeds);

// Reads a body alone, its signatures left to the caller: 1 with `out`, 0
// with the reason.
int ParseRecordBody(std::string_view body, Record* out, std::string* why);

// Reads a record whose signatures are not checked yet: 1 with `out`,
// `body` and `signatures` filled, 0 with the reason.
int ParseRecord(std::string_view text, Record* out, std::string_view* body, std::vector<KeySignature>* signatures,
                std::string* why);

// Reads `text` and counts it only when at least `threshold` distinct keys
// of `keys` signed it: 1 with `out`, 0 with the reason.
int ReadVerifiedRecord(std::string_view text, const KeyList& keys, int threshold, Record* out, std::string* why);

}  // namespace trust
