// The first act of every launcher start, before its window or its settings:
// finishing an update of the launcher itself (see
// patch/install/pending_launcher.h for why a new launcher waits beside the
// running one instead of replacing it).
#pragma once

#include <string>

namespace app {

struct LauncherStart {
  bool go_on = true;         // false: a newer launcher was started to go on instead
  std::string program_path;  // the launcher's own file from here on
};

// `program_path` is the file this process runs from. A launcher started as
// "<file>.next" renames itself over "<file>" once the launcher that started
// it has ended (it waits for that up to about `wait_ms`), and goes on as
// "<file>". A launcher that finds "<its file>.next" starts that one instead
// and ends: a patch installed it, and the run that should have started it
// was cut short.
LauncherStart BeginLauncherRun(const std::string& program_path, unsigned wait_ms = 15000);

}  // namespace app
