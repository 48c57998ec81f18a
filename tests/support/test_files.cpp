/*
 * Gives a test its own folder, made on construction and deleted on destruction, with file reads
 * and writes that keep the bytes unchanged and random data that repeats for the same seed.
 */
#include "test_files.h"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/folders.h"

namespace test_support {

ScratchDir::ScratchDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  fs::path base = fs::path(platform::TempFolder());
  for (;;) {
    path_ = base / ("tolmark-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::error_code ec;
    // create_directory returns true only when it made the folder itself, so a name already in use
    // leads to another try with a new random number and the next count.
    if (fs::create_directory(path_, ec)) break;
  }
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // Windows refuses to delete a read-only file, so write permission is added before remove_all
  // runs.
  for (auto& e : fs::recursive_directory_iterator(path_, ec))
    fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string ScratchDir::Folder(const std::string& sub) const {
  std::string p = path_.string();
  if (!sub.empty()) p += "\\" + sub;
  return p + "\\";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& data) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(gen() & 0xFF);
  return out;
}

}  // namespace test_support
