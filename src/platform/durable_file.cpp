#include "platform/durable_file.h"

#include <atomic>
#include <memory>

#include "platform/folders.h"

namespace platform {
namespace {

std::function<void(const std::string&)>& Hook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

struct FileCloser {
  void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};

}  // namespace

std::int64_t SystemFreeDiskBytes(const std::string& folder);

namespace {
std::atomic<std::int64_t> g_free_override{-1};
}

void OverrideFreeDiskBytes(std::int64_t bytes) { g_free_override = bytes; }

std::int64_t FreeDiskBytes(const std::string& folder) {
  std::int64_t forced = g_free_override.load();
  return forced >= 0 ? forced : SystemFreeDiskBytes(folder);
}

void SetBeforeReplaceHook(std::function<void(const std::string&)> hook) { Hook() = std::move(hook); }

bool CopyFileDurably(const std::string& from, const std::string& to) {
  const std::string beside = to + ".new";
  {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(NativePath(from).c_str(), "rb"));
    if (!in) return false;
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(NativePath(beside).c_str(), "wb"));
    if (!out) return false;
    char buffer[64 * 1024];
    bool ok = true;
    std::size_t n;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) ok = std::fwrite(buffer, 1, n, out.get()) == n;
    ok = ok && !std::ferror(in.get()) && FlushToDisk(out.get());
    if (std::fclose(out.release()) != 0) ok = false;
    if (!ok) {
      std::remove(NativePath(beside).c_str());
      return false;
    }
  }
  if (Hook()) Hook()(to);
  if (MoveFileOver(beside, to) == ReplaceResult::kOk) return true;
  std::remove(NativePath(beside).c_str());
  return false;
}

bool WriteFileDurably(const std::string& path, const void* data, std::size_t size) {
  const std::string beside = path + ".new";
  {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(NativePath(beside).c_str(), "wb"));
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f.get()) == size && FlushToDisk(f.get());
    if (std::fclose(f.release()) != 0) ok = false;
    if (!ok) {
      std::remove(NativePath(beside).c_str());
      return false;
    }
  }
  if (Hook()) Hook()(path);
  if (MoveFileOver(beside, path) == ReplaceResult::kOk) return true;
  std::remove(NativePath(beside).c_str());
  return false;
}

}  // namespace platform
