#include "patch/delete_list.h"

#include "patch/patch_paths.h"

namespace deletelist {
namespace {

// A line of nothing but "." and separators is the install folder itself:
// as a folder line it would empty the client's own folder.
bool NamesTheFolderItself(std::string_view path) {
  return path.find_first_not_of(".\\/") == std::string_view::npos;
}

}  // namespace

std::vector<Item> Read(std::string_view text) {
  std::vector<Item> items;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Nothing outside the install folder, and never the folder itself.
    if (line.empty() || !patchpath::IsSafeRelative(line) || NamesTheFolderItself(line)) continue;
    items.push_back({std::string(line), line.back() == '\\'});
  }
  return items;
}

}  // namespace deletelist
