/*
 * Replaces files by way of a temporary file beside the target, and reports free disk space.
 * Copying and writing differ only in the callback that fills the new file; flushing, closing,
 * renaming and cleaning up are shared. The target is not touched until the new bytes are flushed
 * and the file is closed.
 */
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
// Any negative value means no override, so 0 can stand for a full disk.
std::atomic<std::int64_t> g_free_override{-1};
}

void OverrideFreeDiskBytes(std::int64_t bytes) { g_free_override = bytes; }

std::int64_t FreeDiskBytes(const std::string& folder) {
  std::int64_t forced = g_free_override.load();
  return forced >= 0 ? forced : SystemFreeDiskBytes(folder);
}

void SetBeforeReplaceHook(std::function<void(const std::string&)> hook) { Hook() = std::move(hook); }

namespace {

using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Writes the new bytes to "<target>.new" through `fill`, flushes them to the
// disk and renames the file over the target; nothing is left behind on a failure.
bool ReplaceThroughBeside(const std::string& target, const std::function<bool(std::FILE*)>& fill) {
  const std::string beside = target + ".new";
  FilePtr out(std::fopen(NativePath(beside).c_str(), "wb"));
  if (!out) return false;
  bool ok = fill(out.get()) && FlushToDisk(out.get());
  // Closing can report a late write error, so its result counts. release() keeps the deleter from
  // closing the file again, and Windows needs it closed before the rename.
  if (std::fclose(out.release()) != 0) ok = false;
  if (ok) {
    if (Hook()) Hook()(target);
    if (MoveFileOver(beside, target) == ReplaceResult::kOk) return true;
  }
  // Reached when filling, flushing, closing or renaming failed.
  std::remove(NativePath(beside).c_str());
  return false;
}

}  // namespace

bool CopyFileDurably(const std::string& from, const std::string& to) {
  FilePtr in(std::fopen(NativePath(from).c_str(), "rb"));
  if (!in) return false;
  return ReplaceThroughBeside(to, [&in](std::FILE* out) {
    char buffer[64 * 1024];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0)
      if (std::fwrite(buffer, 1, n, out) != n) return false;
    // fread returns 0 at the end and on an error alike; without this check a failed read would
    // replace the target with a truncated copy.
    return !std::ferror(in.get());
  });
}

bool WriteFileDurably(const std::string& path, const void* data, std::size_t size) {
  return ReplaceThroughBeside(path, [&](std::FILE* out) { return std::fwrite(data, 1, size, out) == size; });
}

}  // namespace platform
