// Putting installed files on the disk before the client's version file says
// they are there: after a power cut, a file the system had only in memory
// comes back empty or as zeros, while the renames that put it in place may
// have reached the journal. Paths are written the Windows way.
#pragma once

#include <string>

namespace platform {

// Writes a closed file's data (and the size that finds it) to the disk:
// FlushFileBuffers on Windows, fdatasync elsewhere. False when the file
// cannot be opened or the disk refuses.
bool FlushFileAt(const std::string& path);

// Makes the names created in `folder` (renames, new files) last: on POSIX
// systems a folder's entries are data of their own and need their own
// flush. Windows journals names with the rename, so there it does nothing.
bool FlushFolder(const std::string& folder);

}  // namespace platform
