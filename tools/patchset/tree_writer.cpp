#include "tree_writer.h"

#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace patchset {

bool WriteTreeFile(const fs::path& path, const std::string& bytes, std::string* error) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  fs::path part = path;
  part += ".part";
  std::FILE* f = std::fopen(part.string().c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (ok) {
    fs::rename(part, path, ec);
    ok = !ec;
  }
  if (!ok) {
    fs::remove(part, ec);
    *error = "cannot write " + path.string();
  }
  return ok;
}

}  // namespace patchset
