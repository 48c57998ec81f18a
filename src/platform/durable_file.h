// Files replaced so that a kill or a crash at any instant leaves either the
// old or the new bytes, never an empty or half-written file: the new bytes
// go to a file beside the target, are flushed to the disk, and the file is
// then renamed over the target in one step. Paths are written the Windows
// way, as everywhere in the launcher.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace platform {

enum class ReplaceResult { kOk, kAccessDenied, kNotFound, kFailed };

// Moves `from` over `to` in one step (same volume). A read-only target is
// refused with kAccessDenied, as copying over it would be.
ReplaceResult MoveFileOver(const std::string& from, const std::string& to);

// Writes `size` bytes to "<path>.new", flushes them and replaces `path`.
bool WriteFileDurably(const std::string& path, const void* data, std::size_t size);

// Copies `from` to "<to>.new", flushes it and replaces `to` with it.
bool CopyFileDurably(const std::string& from, const std::string& to);

// Flushes an open file's buffers and asks the system to put them on disk.
bool FlushToDisk(std::FILE* file);

// Bytes free for this user on the volume of `folder`; -1 when unknown.
std::int64_t FreeDiskBytes(const std::string& folder);
// Test seam: a value of 0 or more is answered instead of the system's; -1 restores it.
void OverrideFreeDiskBytes(std::int64_t bytes);

// Test seam: called with the target's path after the new bytes are on disk
// and before the rename (a test ends the process there, as a kill would).
void SetBeforeReplaceHook(std::function<void(const std::string&)> hook);

}  // namespace platform
