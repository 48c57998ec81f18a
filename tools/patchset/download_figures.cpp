/*
 * Works out, for each earlier client version, how many archives and bytes an update to the new
 * version takes. The published lists and the rows of the new version are first brought into one
 * map by version; each starting version then walks the lists above it and keeps the last row of
 * each file.
 */
#include "download_figures.h"

#include <filesystem>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace patchset {

namespace {

struct Row {
  std::string key;  // the engine's
  bool listed_only;
  std::uint64_t size;
};

// The folder loses its leading separator and keeps its trailing one, as the archive name is
// appended directly. An archive whose size cannot be read counts as 0 bytes but still as an
// archive.
std::uint64_t ArchiveSize(const std::string& tree, const ListedRow& r, const CodePage& cp) {
  std::string folder = r.folder.empty() ? "" : r.folder.substr(1);
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  std::error_code ec;
  auto size = fs::file_size(fs::u8path(tree) / "files" / fs::path(folder + cp.EngineKey(r.archive)), ec);
  return ec ? 0 : size;
}

}  // namespace

std::vector<DownloadFigure> DownloadFigures(const std::string& tree, const TreeHistory& history,
                                            const PublishedVersion& next, const CodePage& cp) {
  std::map<int, std::vector<Row>> lists;
  for (const auto& [version, rows] : history.lists) {
    for (const ListedRow& r : rows)
      lists[version].push_back({cp.EngineKey(r.folder + r.file), r.ListedOnly(), ArchiveSize(tree, r, cp)});
  }
  for (const PublishedRow& r : next.rows)
    lists[next.version].push_back({cp.EngineKey(r.folder + r.file), r.listed_only, r.archive.size});

  std::vector<int> from;
  // With lists 101 and 102 and a new version 103, the figures start from 100, 101 and 102.
  from.push_back(history.lists.empty() ? next.version - 1 : history.lists.begin()->first - 1);
  for (const auto& [version, rows] : history.lists) from.push_back(version);

  std::vector<DownloadFigure> figures;
  for (int c : from) {
    if (c < 0) continue;
    std::map<std::string, const Row*> newest;
    // upper_bound starts at the first list above c, and the map ascends, so a later row overwrites
    // an earlier one of the same key.
    for (auto it = lists.upper_bound(c); it != lists.end(); ++it) {
      for (const Row& r : it->second) newest[r.key] = &r;
    }
    DownloadFigure f;
    f.from_version = c;
    for (const auto& [key, r] : newest) {
      // Tested only after superseding: a newest row that is only listed also hides an older row
      // that would have been fetched.
      if (r->listed_only) continue;
      ++f.archives;
      f.bytes += r->size;
    }
    figures.push_back(f);
  }
  return figures;
}

}  // namespace patchset
