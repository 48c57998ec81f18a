// The files a patch installs are put on the disk before the first of them is
// renamed into the client: a file renamed in before its data is on the disk
// may come back empty after a power cut, under a version file that says the
// client is current. The disk gets the bytes early: each file starts its
// write-back as it is closed (where the system can start one without waiting,
// see patchfs::StartWriteBack); this pass only waits for them, all in one go
// at the end. Flushing each file while the others were still being written
// cost three times the patch on many small files (every flush committed the
// file system's journal for one file while the unpacking waited on it); at
// the end, the first flush commits the journal for all of them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace install {

using FlushOne = std::function<bool(const std::string&)>;

// Flushes every file of `paths` (closed files), a few at once so that the
// disk's queue stays full where each flush waits for the device. False when
// one could not be flushed; `failed` then names the first in `paths` order.
// `flush` is platform::FlushFileAt unless a test gives another.
bool FlushFiles(const std::vector<std::string>& paths, std::string* failed, const FlushOne& flush = nullptr);

}  // namespace install
