// Installing over a file that cannot be replaced in place because a program
// runs from it: the launcher itself, or the game client left running.
#pragma once

#include <string>

namespace install {

enum class InUseResult {
  kInstalled,        // the running file was renamed aside and the new one moved in
  kPendingLauncher,  // the new launcher waits beside the running one
  kFailed,           // nothing changed
};

// `from` is the new file; `to` the installed one, which a plain move could
// not replace. The launcher's own file gets its successor beside it (see
// pending_launcher.h); any other is renamed into `aside_folder` (inside the
// client folder, on the same drive, removed with it by a later start) and
// the new one moved in; should the move in fail, the old file goes back.
InUseResult InstallOverInUse(const std::string& from, const std::string& to, bool is_launcher,
                             const std::string& aside_folder);

}  // namespace install
