// Whether another program keeps a file of the client from being replaced.
// A file opened without delete sharing (an editor, a scanner, a game that
// is still closing) cannot be renamed over or aside until it is closed; a
// running program's own file can be renamed, but not overwritten.
#pragma once

#include <functional>
#include <string>

namespace platform {

// True when `path` exists and is held open so that it cannot be renamed:
// opening it for delete access is refused for sharing. A missing file, or
// one refused for another reason (read-only, rights), is not held: the
// installation meets those in its own way.
bool IsFileHeld(const std::string& path);

// The programs that hold `path`, as "name (process id)" joined by ", ",
// where the system can tell (the Restart Manager on Windows); else empty.
std::string ProgramsHolding(const std::string& path);

// Test seam: a non-empty function answers IsFileHeld instead of the system.
void SetFileHeldForTest(std::function<bool(const std::string&)> held);

}  // namespace platform
