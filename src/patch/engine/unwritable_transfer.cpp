// A download whose file cannot be written ends at the first failed write,
// with its connection: closing the request instead makes WinINet read the
// whole rest of the answer, which a full disk cannot take. It is a local
// failure, shown once and not tried again on another attempt or mirror.
#include "patch/engine/error_boxes.h"
#include "patch/engine/patch_engine.h"
#include "patch/engine/write_failure.h"
#include "platform/file_system.h"

void CHTTPDownloader::TellWriteFailure(std::uint64_t bytes) {
  if (!engine::ShowIfDiskFull(InstallFolder(), bytes))
    engine::ShowNotice("An exception occured while writing to the download file\n");
}

int CHTTPDownloader::RefuseUnwritable(const std::string& path, std::uint64_t bytes, int slot, bool quiet) {
  Transport(slot).Drop();
  patchfs::RemoveFile(path);
  if (!quiet) TellWriteFailure(bytes);
  return 0;
}
