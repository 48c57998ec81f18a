// Where a chunk index the newest manifest binds comes from, cheapest
// first: a copy this run or the last one kept (the temporary folder's
// "chunks\", the known folder beside the client); a delta from the index
// the installed version bound the same file to, which the client holds or
// needs anyway to plan without reading the file; the index whole. Every
// way ends in the bound bytes or in nothing: a copy or a delta is checked
// against the binding's size and SHA-256 like a fetched index.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "patch/delivery/room.h"
#include "patch/manifest/manifest.h"

namespace chunked {

struct IndexSources {
  std::string temporary_chunks;  // "...\chunks\": this run's copies, kept for a rerun
  std::string known_folder;      // the installed version's, kept by its patch; may be empty
  std::vector<std::string> file_bases;  // the file base, then the other mirrors' ones
  delivery::Room* room = nullptr;
  std::function<bool()> stop;
};

// The bound index's bytes in `text` (kept in temporary_chunks when fetched
// or built); `base`, when not null, is the installed version's binding of
// the same file. False with the reason in `why`.
bool IndexText(const manifest::ChunkBinding& binding, const manifest::ChunkBinding* base, const IndexSources& s,
               std::string* text, std::string* why);

}  // namespace chunked
