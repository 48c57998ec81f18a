#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>

#include "platform/folders.h"
#include "platform/shell.h"

extern char** environ;

namespace platform {

// No browser to hand the address to: say what would have been opened.
bool SystemShellOpen(const std::string& address) {
  std::fprintf(stderr, "[shell open] %s\n", address.c_str());
  return false;
}

// The program runs to its end so that its effects are visible once this
// returns and no child is left behind.
bool SystemShellStart(const ShellRequest& request) {
  std::string file = NativePath(request.file);
  char* argv[] = {file.data(), const_cast<char*>(request.parameters.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, file.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace platform
