// Any bytes as the server's delete list. Nothing is deleted here: the
// target checks what the engine would delete. Every item must name
// something strictly inside the install folder as the file system will see
// it (the path ends at its first NUL byte there; "\" and "/" both separate
// folders; "." is the folder itself), never the folder or anything above.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "patch/paths/delete_list.h"

namespace {

// Depth below the install folder after the last component; -1 once the
// path has left the folder or is absolute.
int DepthInside(std::string_view path) {
  path = path.substr(0, path.find('\0'));
  if (path.empty() || path[0] == '\\' || path[0] == '/' || path.find(':') != std::string_view::npos) return -1;
  int depth = 0;
  while (!path.empty()) {
    std::size_t end = path.find_first_of("\\/");
    std::string_view part = path.substr(0, end);
    if (part == "..") {
      if (--depth < 0) return -1;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
  }
  return depth;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const deletelist::Item& item : deletelist::Read(text)) {
    if (item.path.empty() || DepthInside(item.path) < 1) std::abort();
    if (item.folder != (item.path.back() == '\\')) std::abort();
  }
  return 0;
}
