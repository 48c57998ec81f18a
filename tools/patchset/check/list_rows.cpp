/*
 * Builds the two paths a list row stands for and drops the rows launchers refuse, so a refused row
 * also lowers the count that CheckList compares with the manifest.
 */
#include "list_rows.h"

#include "patch/paths/patch_paths.h"

namespace patchset::check {

std::string ArchivePath(const ListedRow& row) {
  // Only the archive's name is lowered; the folder keeps its case. One leading slash is dropped,
  // so "/Sub/" with "World.zip" gives "Sub/world.zip".
  std::string path = patchpath::ToSlashes(row.folder) + patchpath::ToLowerAnsi(row.archive);
  return path.empty() || path[0] != '/' ? path : path.substr(1);
}

std::string InstalledPath(const ListedRow& row) { return patchpath::FolderPart(row.folder) + row.file; }

std::vector<ListedRow> ReadListRows(Findings& f, const std::string& path, const std::string& text) {
  std::vector<ListedRow> rows;
  int number = 0;
  for (ListedRow& row : ParseListRows(text)) {
    // Counted before the refusal, so a reported number is the row's place among all parsed rows,
    // starting at 1.
    ++number;
    if (const char* why = patchpath::RowRefusal(row.folder, row.file, row.archive)) {
      f.Problem(path, "row " + std::to_string(number) + " (" + InstalledPath(row) + ") is refused by launchers: " + why);
      continue;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace patchset::check
