// One row of a version's file list and the parsed list of one version.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "patch/manifest/manifest.h"

// Progress flags of an entry.
enum PatchEntryState : std::uint32_t {
  kEntrySuperseded = 1,  // a later version lists the same file
  kEntryWanted = 2,
  kEntryExtractedBit = 4,
  kEntryDownloaded = 8,
  kEntryExtracted = 6,  // wanted and extracted; clears the downloaded bit
};

struct PatchFileEntry {
  char archiveName[512];
  char fileName[512];
  char folder[512];  // "\" or "\Sub\Folder\"
  std::int32_t archiveDigest;
  std::int32_t column6;
  std::int32_t column7;
  std::int32_t kind;  // 3 and 4: listed only, neither downloaded nor installed
  std::uint32_t state;
  std::int32_t version;
  std::int32_t listRow;  // position among its list's rows, from 0
  std::uint64_t archiveBytes;  // the archive's size, as measured (or as its manifest says)
  // Size and SHA-256 of the extracted file, taken as it was written, so
  // that checking it before the installation reads nothing back.
  bool extractedHashed = false;
  manifest::FileDigest extracted{};

  bool IsListedOnly() const { return kind == 3 || kind == 4; }
};

struct VersionFileList {
  std::int32_t version = 0;
  std::vector<std::unique_ptr<PatchFileEntry>> entries;
};

using VersionFileLists = std::vector<std::unique_ptr<VersionFileList>>;
