// Which rows a later version lists again, found through one hashed pass
// over every row instead of a search of the later lists per row.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "patch/engine/patch_entry.h"

class SupersedeIndex {
 public:
  // Rows of every list are read once; `yield` runs once per block of rows.
  SupersedeIndex(const VersionFileLists& lists, void (*yield)());

  // True when a list after `list` names the file of row `row` of `list`.
  bool IsSupersededLater(std::size_t list, std::size_t row) const;

  // The comparison key: folder and file name, lower-cased.
  static std::string Key(const PatchFileEntry& entry);

  static constexpr std::size_t kRowsPerYield = 256;

 private:
  std::vector<std::size_t> first_row_;    // flat position of each list's first row
  std::vector<std::size_t> newest_list_;  // per flat row: the last list naming its file
};
