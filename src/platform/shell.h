// Handing work to the system shell: web pages go to the user's browser and
// the game client is started by the shell, which may ask for elevation. Tests
// put a recorder in the way; natively, where there is no shell, a program is
// run directly and addresses are only reported.
#pragma once

#include <string>

namespace platform {

struct ShellRequest {
  std::string verb;        // "open", "runas", or empty for the default action
  std::string file;        // an address or a program path
  std::string parameters;  // empty for addresses
};

// ShellExecute with "open", no parameters, no working folder, no owner, SW_SHOWNORMAL.
bool ShellOpen(const std::string& address);

// ShellExecuteEx of a program, no working folder (the current directory
// applies), no owner window, no extra flags, SW_SHOWNORMAL. Natively the file
// is run with `parameters` as its single argument and waited for.
bool ShellStart(const std::string& verb, const std::string& file, const std::string& parameters);

class ShellSink {
 public:
  virtual ~ShellSink() = default;
  virtual bool Execute(const ShellRequest& request) = 0;
};

// Routes every later request to `sink`; nullptr restores the system.
void SetShellSink(ShellSink* sink);

}  // namespace platform
