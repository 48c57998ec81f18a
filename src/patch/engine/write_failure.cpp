/*
 * Words the errors for a failed write: one text built around the path, and a full-disk box shown
 * only when the platform's check blames the drive.
 */
#include "patch/engine/write_failure.h"

#include "patch/engine/error_boxes.h"
#include "platform/disk_full.h"

namespace engine {

std::string TemporaryFolderText(const std::string& path) {
  return "Tolmark cannot write the file\n" + path +
         "\nin its temporary folder. Please check that the game folder can be written to, then try again.";
}

bool ShowIfDiskFull(const std::string& folder, std::uint64_t bytes) {
  if (!platform::DiskFullFor(folder, bytes)) return false;
  ShowError(kDiskFullText);
  return true;
}

}  // namespace engine
