// Deltas of the metadata a launcher fetches for each patch, so that it
// costs what changed and not what the client holds: the version's manifest
// from the manifest of each of the last K versions (a manifest describes
// every file of the client), and each chunk index the version binds anew
// from the index the same file had in each of them (an index describes
// every chunk of its file). A launcher finds one by the digests of the
// file it holds and of the file it wants (patch/delta/text_delta.h), so
// they are bound by nothing and written only where smaller by a sixteenth.
// A pair already in the tree is left as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "published_version.h"
#include "tree_history.h"

namespace patchset {

struct MetadataDeltaFigures {
  std::size_t manifests = 0, indexes = 0, not_worth = 0;
  std::uint64_t bytes = 0;  // of the deltas written
};

struct MetadataDeltaInput {
  std::string tree;
  const TreeHistory* history = nullptr;  // the versions published before this one
  int versions = 0;                      // K; 0 writes none
};

// Before the manifest: the indexes `v` binds, from the recent versions' indexes of the same files.
bool WriteIndexDeltas(const MetadataDeltaInput& in, const PublishedVersion& v, MetadataDeltaFigures* figures,
                      std::string* error);
// After it: lists/deltas/<recent manifest>-<this manifest>.zst.
bool WriteManifestDeltas(const MetadataDeltaInput& in, int version, MetadataDeltaFigures* figures,
                         std::string* error);

std::string MetadataDeltaFiguresText(const MetadataDeltaFigures& figures);

}  // namespace patchset
