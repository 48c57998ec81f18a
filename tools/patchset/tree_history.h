// What a patch tree already publishes: the rows of every version list and the
// delete list. The tool derives the next version's rows and delete list from
// it, since every earlier list stays as it was published.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace patchset {

struct ListedRow {
  std::string archive;  // column 2
  std::string file;     // column 3
  std::string folder;   // column 4
  std::int32_t digest = 0;  // column 5, the archive's list digest
  std::int32_t kind = 0;

  bool ListedOnly() const { return kind == 3 || kind == 4; }
  std::string InstallPath() const { return (folder.empty() ? folder : folder.substr(1)) + file; }
};

struct TreeHistory {
  std::map<int, std::vector<ListedRow>> lists;  // version -> rows in file order
  std::vector<std::string> delete_lines;        // notice/delete.txt, line by line
  std::string readme;                           // notice/readme.txt

  int Newest() const { return lists.empty() ? 0 : lists.rbegin()->first; }
};

// Launchers read a version as a signed 32-bit number (the version server's
// reply, Online/vsn.dat, the record), and fetch lists/<it in decimal>.
inline constexpr int kHighestVersion = 2147483647;

// `text` as a version: decimal digits without a leading zero, from 1 to
// kHighestVersion; false for anything else.
bool ParseVersionNumber(const std::string& text, int* out);

// Reads lists/<number> and notice/ of `tree` (a missing tree is empty).
// False with `error` when a list cannot be read.
bool ReadTreeHistory(const std::string& tree, TreeHistory* history, std::string* error);

// The lines of a delete list's text, blank ones left out.
std::vector<std::string> ParseDeleteLines(const std::string& text);

// The rows of a version list's text (header, comments and the launcher's
// cutting rules applied as the launcher reads them).
std::vector<ListedRow> ParseListRows(const std::string& text);

}  // namespace patchset
