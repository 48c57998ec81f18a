// The signed manifest of one published version ("lists/N.manifest"): what
// the publisher vouches for, so that a launcher holding the publisher's
// public key can tell the real patch files from anything a network path,
// mirror or cache put in their place.
//
// The text is line-based, one record a line, fields separated by TAB,
// lines ending with LF:
//
//   tolmark-manifest  1 (2 when the manifest has chunks lines)
//   version           N
//   list              lists/N            <size>  <sha256>
//   delete            notice/delete.txt  <size>  <sha256>
//   readme            notice/readme.txt  <size>  <sha256>
//   row  <i>  <archive path>  <size>  <sha256>  <installed path>  <size>  <sha256>
//   ...               (one per row of list N, in the list's order)
//   chunks  <installed path>  <index path>  <size>  <sha256>
//   ...               (formats 2 and 3: one per installed file of version N
//                      that the publisher cut into chunks)
//   delta  <installed path>  <base size>  <base sha256>  <delta path>  <size>  <sha256>
//   ...               (format 3 only: a binary delta that builds the file a
//                      row of this manifest installs from an earlier file)
//   signature         <Ed25519 signature, 128 hex digits>
//
// The signature covers every byte before the "signature" line. Archive
// paths are relative to the file base address, with "/" (as the launcher
// builds the address); installed paths are relative to the client folder,
// with "\" (as the list names them). A row that installs nothing (kinds 3
// and 4) has "-" for the installed path, size and digest. SHA-256 digests
// are 64 lower-case hexadecimal digits. Names are the list's bytes, and
// every archive, installed and chunks path must pass the client path rule
// (patch/paths/client_path_rule.h): a manifest naming one that does not is
// refused.
//
// A chunks line binds a file of the whole client version N (changed in N or
// not) to its chunk index (patch/chunk_format/chunk_index.h): the index path lies
// under the file base and is exactly ".chunks/<its sha256>.index", so that
// the index, named by its digest, never changes. A manifest without chunks
// lines is written in format 1, byte for byte as before there were any.
//
// A delta line binds a zstd delta (patch/delta/zstd_delta.h) that turns
// the base file (its size and SHA-256: the same file in an earlier version,
// wherever the client holds it) into the file a row of this manifest
// installs, whose size and digest the row gives (a file moved may have its
// own bytes as the base, at its old name). The delta path is exactly
// ".deltas/<its sha256>.zst" under the file base. A file may have deltas
// from several bases, one line each; a manifest with any is format 3.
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
