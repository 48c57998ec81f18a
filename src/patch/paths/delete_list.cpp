#include "patch/paths/delete_list.h"

#include "patch/paths/patch_paths.h"

namespace deletelist {

std::vector<Item> Read(std::string_view text) {
  std::vector<Item> items;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Nothing outside the install folder, no device, never the launcher's
    // trust state. The install folder itself ("." or ".\" as a folder
    // line would empty it) is refused too: such a line has a part ending
    // with a dot, or begins with a separator.
    if (!patchpath::IsSafeRelative(line)) continue;
    items.push_back({std::string(line), line.back() == '\\'});
  }
  return items;
}

}  // namespace deletelist
