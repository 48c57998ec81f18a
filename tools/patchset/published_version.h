// Everything one published version consists of, in the form it takes on the
// patch server: handed to the caller (and to a hook before the version's list
// appears), so that what depends on a whole version, such as a signed
// manifest, is made from exactly the bytes that players fetch.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "patch/manifest/manifest.h"

namespace patchset {

struct PublishedRow {
  // Relative to the tree, "/" separated: "files/Online/b.dat.v3.zip". A
  // folder outside ASCII is in the code page's bytes, as the launcher asks for it.
  std::string archive_path;
  std::string archive_name;    // list column 2 (ASCII, lower case)
  std::string file;            // list column 3, in the code page
  std::string folder;          // list column 4, "\" or "\Online\", in the code page
  std::string installed_path;  // "Online\b.dat", in the code page
  std::string installed_utf8;  // "Online/b.dat", as on the build host
  std::int32_t digest = 0;     // list column 5
  std::int32_t kind = 0;       // list column 8: 0 installed, 3 listed only (a removal)
  bool listed_only = false;    // kind 3: neither downloaded nor installed
  // Sizes and SHA-256 digests, taken as the archive was written: a file's
  // bytes are never held, so a client of any size publishes in little memory.
  manifest::FileDigest content;  // the installed file's (zero when listed only)
  manifest::FileDigest archive;  // the archive's
};

struct PublishedVersion {
  int version = 0;
  unsigned code_page = 0;
  std::string list;         // final bytes of lists/N
  std::string delete_list;  // final bytes of notice/delete.txt
  std::string readme;       // final bytes of notice/readme.txt
  std::vector<PublishedRow> rows;  // in list order
  // Every file of the version at least the chunk threshold in size, bound
  // to its chunk index (signed publications only).
  std::vector<manifest::ChunkBinding> chunks;
  // Binary deltas that build a changed file from the copy players of a
  // recent version hold (signed publications only).
  std::vector<manifest::DeltaBinding> deltas;
};

// Called after the archives of the version are in the tree and before its
// list, delete list and notes are written; false (with `error`) stops the
// publication, and the version stays unpublished.
using PublishHook = std::function<bool(const PublishedVersion&, std::string* error)>;

}  // namespace patchset
