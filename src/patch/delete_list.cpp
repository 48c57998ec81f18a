#include "patch/delete_list.h"

#include "patch/patch_paths.h"

namespace deletelist {

std::vector<Item> Read(std::string_view text) {
  std::vector<Item> items;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Nothing outside the install folder, and never the folder itself.
    if (line.empty() || !patchpath::IsSafeRelative(line)) continue;
    items.push_back({line, line.back() == '\\'});
  }
  return items;
}

}  // namespace deletelist
