#include "patch/engine/supersede_index.h"

#include <unordered_map>

#include "patch/paths/patch_paths.h"

std::string SupersedeIndex::Key(const PatchFileEntry& entry) {
  return patchpath::ToLowerAnsi(std::string(entry.folder) + entry.fileName);
}

SupersedeIndex::SupersedeIndex(const VersionFileLists& lists, void (*yield)()) {
  std::size_t rows = 0;
  for (const auto& list : lists) {
    first_row_.push_back(rows);
    rows += list->entries.size();
  }
  // The lists are walked in order, so the map ends holding the last list
  // that names each key; the second pass hands that back to every row.
  std::unordered_map<std::string, std::size_t> newest;
  newest.reserve(rows);
  std::vector<const std::string*> row_keys;
  row_keys.reserve(rows);
  std::size_t done = 0;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    for (const auto& entry : lists[i]->entries) {
      auto it = newest.insert_or_assign(Key(*entry), i).first;
      row_keys.push_back(&it->first);
      if (yield && ++done % kRowsPerYield == 0) yield();
    }
  }
  newest_list_.reserve(rows);
  for (const std::string* key : row_keys) newest_list_.push_back(newest.find(*key)->second);
}

bool SupersedeIndex::IsSupersededLater(std::size_t list, std::size_t row) const {
  return newest_list_[first_row_[list] + row] > list;
}
