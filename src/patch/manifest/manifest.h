// The signed manifest of one published version ("lists/N.manifest"): what
// the publisher vouches for, so that a launcher holding the publisher's
// public key can tell the real patch files from anything a network path,
// mirror or cache put in their place.
//
// The layout, line by line (formats 1 to 3, chunks and delta lines):
// docs/formats/manifest.md. Every archive, installed and chunks path must
// pass the client path rule (patch/paths/client_path_rule.h): a manifest
// naming one that does not is refused. A manifest without chunks or delta
// lines is written in format 1, byte for byte as before there were any.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto.h"

namespace manifest {

struct FileDigest {
  std::uint64_t size = 0;
  crypto::Sha256Digest sha256{};
  bool operator==(const FileDigest&) const = default;
};

struct Row {
  std::string archive_path;  // under the file base, "/" separated
  FileDigest archive;
  bool installs = true;      // false for the rows that only list a file
  std::string file_path;     // under the client folder, "\" separated
  FileDigest file;
};

// One installed file bound to its chunk index.
struct ChunkBinding {
  std::string file_path;   // under the client folder, "\" separated, as rows name it
  std::string index_path;  // under the file base: ".chunks/<index.sha256>.index"
  FileDigest index;
  bool operator==(const ChunkBinding&) const = default;
};

// A delta that builds an installed file of the version from a base file.
struct DeltaBinding {
  std::string file_path;   // under the client folder, "\" separated: a row of the manifest installs it
  FileDigest base;         // the file the delta applies to
  std::string delta_path;  // under the file base: ".deltas/<delta.sha256>.zst"
  FileDigest delta;
  bool operator==(const DeltaBinding&) const = default;
};

struct Manifest {
  std::int32_t version = 0;
  FileDigest list;
  FileDigest delete_list;
  FileDigest readme;
  std::vector<Row> rows;
  std::vector<ChunkBinding> chunks;  // empty in format 1
  std::vector<DeltaBinding> deltas;  // format 3 only
};

inline constexpr char kFormatTag[] = "tolmark-manifest";
inline constexpr int kFormatVersion = 1;
inline constexpr int kChunkedFormatVersion = 2;  // what a manifest with chunks lines is written as
inline constexpr int kDeltaFormatVersion = 3;    // what a manifest with delta lines is written as

// Where a delta lies under the file base: named by its digest, it never changes.
std::string DeltaPath(const crypto::Sha256Digest& sha256);

// The signed part of the text, every line but the signature.
std::string FormatBody(const Manifest& m);
// The whole text: the body and its signature line.
std::string FormatSigned(const Manifest& m, const crypto::SecretSeed& seed);

// Checks the signature first and only then reads the body: 1 with `out`
// filled, 0 with the reason in `why`. A manifest of another version than
// `expected_version` is refused.
int ReadVerified(const std::string& text, const crypto::PublicKey& key, std::int32_t expected_version, Manifest* out,
                 std::string* why);

// The steps of ReadVerified, apart for the fuzz target. SplitSigned finds
// the signature line and gives the signed part before it; ParseBody reads a
// body, and must see only one whose signature has verified.
bool SplitSigned(const std::string& text, std::string_view* body, crypto::Signature* signature, std::string* why);
bool ParseBody(std::string_view body, Manifest* m, std::string* why);

FileDigest DigestOf(const std::string& bytes);

}  // namespace manifest
