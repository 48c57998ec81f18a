// The files of one client version: a folder on the build host, walked, with
// every name checked and put into the launcher's code page.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "client_path.h"
#include "patch/manifest/manifest.h"

namespace patchset {

struct ClientFile {
  ClientPath path;
  std::filesystem::path source;  // the file on the build host; empty when generated
  std::string generated;         // the content when there is no source
  // Set for a file of the players' client known by the tree's manifests
  // alone (no source, no content): compared by size and SHA-256.
  std::optional<manifest::FileDigest> known;

  bool Read(std::string* content) const;
  // Size and SHA-256 of the content; false when it cannot be read.
  bool Digest(manifest::FileDigest* out) const;
  // The content as a stream, for files too large to hold; check it before reading.
  std::unique_ptr<std::istream> Open() const;
  // 0 when the source cannot be measured (its read then fails).
  std::uint64_t Size() const;
  // Byte for byte the same content (sizes first, so unchanged big files are cheap).
  bool SameContent(const ClientFile& other) const;
};

// Every regular file below `dir`, sorted by name. Strict: the first name the
// launcher cannot take fails with `error`. Lenient (an earlier client, whose
// odd names were never published): such names are left out.
bool CollectClientFiles(const std::string& dir, const CodePage& cp, bool strict, std::vector<ClientFile>* files,
                        std::string* error);

// The content of "Online\vsn.dat" for a version: its bitwise complement as
// one 32-bit little-endian integer.
std::string VersionFileContent(int version);

}  // namespace patchset
