// Files for tests: a scratch folder removed at the end, whole-file reads
// and writes, and seeded random bytes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace test_support {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed at the end
// (read-only files in it included).
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const fs::path& path() const { return path_; }
  // `sub` as the engine writes folders: Windows style, closing backslash.
  std::string Folder(const std::string& sub) const;
  // A file in the folder, as the launcher names paths.
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

std::string ReadFile(const fs::path& path);
// Creates the file's folders first.
void WriteFile(const fs::path& path, const std::string& data);
std::string RandomBytes(std::size_t size, unsigned seed);

}  // namespace test_support
