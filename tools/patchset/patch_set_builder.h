// Publishes one client version into a patch tree:
//   ROOT/files/<folder>/<archive>  one ZIP per file, named for its version
//   ROOT/lists/<version>           the version list (8 tab-separated columns)
//   ROOT/notice/delete.txt         every shipped path this version no longer ships
//   ROOT/notice/readme.txt         patch notes (appended)
//   ROOT/files/.chunks/            chunk indexes and packs (signed versions)
// Archives and lists once published are never written again; only the two
// notice files change with each version. The tree is served as it is by any
// static HTTP server.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chunk_store/client_chunks.h"
#include "deltas/delta_writer.h"
#include "client_files.h"
#include "patch/trust/root.h"
#include "published_version.h"

struct PatchSetOptions {
  int version = 0;
  std::string tree;      // ROOT
  std::string files;     // the client files at their install-relative paths
  std::string previous;  // optional: the previous client folder
  std::string notes;     // optional: text appended to readme.txt
  unsigned code_page = 1252;  // of the names in the lists (the players' ANSI code page)
  bool dry_run = false;       // work everything out, write nothing
  // Optional: secret key file; writes lists/<version>.manifest, the
  // version index and lists/latest.
  std::string sign_key;
  // Further release keys: each signs the manifest and the index too (a
  // root of trust may ask for more than one).
  std::vector<std::string> cosign_keys;
  // The keys that sign the record; empty: sign_key.
  std::vector<std::string> timestamp_keys;
  // Root 1 of the launchers the tree is for, from which the tree's
  // lists/root/N step; every key is held to the newest root reached. Unset:
  // a root of the keys given (the command always sets the deployment's).
  std::optional<trust::Root> built_in_root;
  // With sign_key: files of at least this many bytes are bound to chunk
  // indexes under files/.chunks/; 0 publishes no chunks.
  std::uint64_t chunk_threshold = patchset::kDefaultChunkThreshold;
  // With sign_key: a changed file of at least delta_threshold bytes gets a
  // binary delta from its copy in each of the last delta_versions versions,
  // where smaller than its other ways (0 versions: no deltas).
  std::uint64_t delta_threshold = patchset::kDefaultDeltaThreshold;
  int delta_versions = patchset::kDefaultDeltaVersions;
  patchset::PublishHook hook;  // optional, see PublishHook
};

struct PatchSetOutcome {
  patchset::PublishedVersion published;
  std::string changes;  // one line per file: add, change, re-add, remove (publish without --previous)
  std::string report;   // rows, delete list, and what players of each earlier version download
};

// 1 published (or, in a dry run, worked out); 0 failed with `error` set and
// nothing of the version published.
int PublishPatchSet(const PatchSetOptions& options, PatchSetOutcome* outcome, std::string* error);

// The same without the outcome.
int BuildPatchSet(const PatchSetOptions& options, std::string* error);

using patchset::VersionFileContent;
