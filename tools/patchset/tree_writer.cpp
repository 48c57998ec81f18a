#include "tree_writer.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace patchset {

bool WriteTreeFile(const fs::path& path, const std::string& bytes, std::string* error) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  fs::path part = path;
  part += ".part";
  bool ok;
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    ok = !out.fail();
  }
  if (ok) {
    fs::rename(part, path, ec);
    ok = !ec;
  }
  if (!ok) {
    fs::remove(part, ec);
    *error = "cannot write " + Utf8Path(path);
  }
  return ok;
}

std::string Utf8Path(const fs::path& path) {
  auto text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

bool ReadPathFile(const fs::path& path, std::string* bytes) {
  // A folder under a file's name opens, but reading it throws.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace patchset
