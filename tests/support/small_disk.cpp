/*
 * Mounts a size-limited tmpfs on the folder under Linux and detaches it when the object ends;
 * elsewhere it only records a reason, and a failed mount likewise leaves mounted_ false.
 */
#include "small_disk.h"

#if defined(__linux__)
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace test_support {

#if defined(__linux__)
SmallDisk::SmallDisk(const std::filesystem::path& folder, std::size_t bytes) : folder_(folder) {
  std::filesystem::create_directories(folder_);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) mounted_ = true;
  else why_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
}

SmallDisk::~SmallDisk() {
  // A lazy unmount takes the folder's mount away even while files on it are still open.
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}
#else
SmallDisk::SmallDisk(const std::filesystem::path& folder, std::size_t) : folder_(folder) {
  why_ = "a small file system is mounted only on Linux";
}

SmallDisk::~SmallDisk() = default;
#endif

}  // namespace test_support
