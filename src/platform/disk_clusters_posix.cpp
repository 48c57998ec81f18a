#include <sys/statvfs.h>

#include "platform/disk_clusters.h"
#include "platform/folders.h"

namespace platform {

// f_frsize is the unit blocks are counted (and allocated) in; a system
// that leaves it 0 allocates in f_bsize.
std::uint64_t SystemClusterBytes(const std::string& folder) {
  struct statvfs v;
  if (::statvfs(NativePath(folder).c_str(), &v) != 0) return 0;
  return v.f_frsize ? v.f_frsize : v.f_bsize;
}

}  // namespace platform
