// Builds the patch server's tree for one client version:
//   ROOT/files/<folder>/<archive>  one ZIP per file (one member, the file)
//   ROOT/lists/<version>           the version list (8 tab-separated columns)
//   ROOT/notice/delete.txt         files removed since the previous client (appended)
//   ROOT/notice/readme.txt         patch notes (appended)
// The tree is served as it is by any static HTTP server.
#pragma once

#include <string>

struct PatchSetOptions {
  int version = 0;
  std::string tree;      // ROOT
  std::string files;     // the client files at their install-relative paths
  std::string previous;  // optional: the previous client folder
  std::string notes;     // optional: text appended to readme.txt
  std::string sign_key;  // optional: secret key file; writes lists/<version>.manifest
};

// 1 built; 0 failed with `error` set.
int BuildPatchSet(const PatchSetOptions& options, std::string* error);

// The content of "Online\vsn.dat" for a version: its bitwise complement as
// one 32-bit little-endian integer.
std::string VersionFileContent(int version);
