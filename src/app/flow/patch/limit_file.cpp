#include "app/flow/patch/limit_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "patch/delivery/rate_text.h"
#include "platform/durable_file.h"
#include "platform/folders.h"

namespace flow {
namespace {

// A line of a few characters; anything longer is not a file we wrote.
constexpr std::size_t kMostBytes = 64;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

StoredLimit ReadStoredLimit(const std::string& path) {
  StoredLimit stored;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(platform::NativePath(path).c_str(), "rb"));
  if (!file) {
    if (errno != ENOENT) stored.state = StoredLimit::State::kUnreadable;
    return stored;
  }
  char bytes[kMostBytes + 1];
  std::size_t size = std::fread(bytes, 1, sizeof bytes, file.get());
  stored.state = StoredLimit::State::kUnreadable;
  if (std::ferror(file.get()) || size > kMostBytes) return stored;
  // ParseRate passes over the line's end and any blank around the value.
  if (delivery::ParseRate(std::string(bytes, size), &stored.rate)) stored.state = StoredLimit::State::kSet;
  return stored;
}

bool StoreLimit(const std::string& path, std::uint64_t bytes_per_second) {
  // "none" rather than an empty line, so that the file says what it holds:
  // the player's choice of no limit, which outranks the deployment's default.
  std::string text = bytes_per_second == 0 ? "none" : delivery::FormatRate(bytes_per_second);
  text += "\r\n";
  return platform::WriteFileDurably(path, text.data(), text.size());
}

}  // namespace flow
