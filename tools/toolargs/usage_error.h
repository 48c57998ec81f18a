// A wrong or missing argument, told in one line that names it and points to
// the program's --help, instead of the whole usage text:
//   tolmark-patchset: --tree needs a folder (see tolmark-patchset --help)
#pragma once

#include <cstdio>
#include <string>

namespace toolargs {

inline std::string UsageErrorLine(const std::string& program, const std::string& what) {
  return program + ": " + what + " (see " + program + " --help)\n";
}

// Prints the line to standard error and gives `status` back, for
// "return UsageError(...)".
inline int UsageError(const std::string& program, const std::string& what, int status) {
  std::fputs(UsageErrorLine(program, what).c_str(), stderr);
  return status;
}

}  // namespace toolargs
