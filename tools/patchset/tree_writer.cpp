#include "tree_writer.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace patchset {

bool WriteTreeFile(const fs::path& path, const std::string& bytes, std::string* error) {
  std::error_code ec;
  // The result is not checked here: if the folder is missing, opening the part file fails and is
  // reported below.
  fs::create_directories(path.parent_path(), ec);
  fs::path part = path;
  part += ".part";
  bool ok;
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed by hand so that an error in flushing the last buffered bytes shows in fail() before
    // the rename.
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

namespace {

std::filesystem::path ScratchPath() {
  static const auto run = std::chrono::steady_clock::now().time_since_epoch().count();
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  return fs::temp_directory_path(ec) /
         ("tolmark-patchset-" + std::to_string(run) + "-" + std::to_string(counter++) + ".part");
}

}  // namespace

PartFile::PartFile(fs::path place) : place_(std::move(place)) {
  if (place_.empty()) {
    part_ = ScratchPath();
    return;
  }
  std::error_code ec;
  fs::create_directories(place_.parent_path(), ec);
  part_ = place_;
  part_ += ".part";
}

PartFile::PartFile(PartFile&& other) noexcept : place_(std::move(other.place_)), part_(std::move(other.part_)) {
  other.part_.clear();
}

PartFile::~PartFile() {
  if (part_.empty()) return;
  std::error_code ec;
  fs::remove(part_, ec);
}

bool PartFile::Place(std::string* error) {
  std::error_code ec;
  if (!place_.empty() && !part_.empty()) fs::rename(part_, place_, ec);
  if (place_.empty() || part_.empty() || ec) {
    *error = "cannot write " + Utf8Path(place_.empty() ? part_ : place_);
    return false;
  }
  part_.clear();
  return true;
}

std::string Utf8Path(const fs::path& path) {
  // The result is a std::string in C++17 and a std::u8string in C++20; copying by iterators works
  // for both.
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
