// Diagnostics of the version client go to standard output, which the windowed
// program does not show. Each starts with a right-pointing triangle, A2 BA in
// the Korean code page. The mark is written in the run's code page: the two
// Korean bytes written as they are would be broken text on any other (the
// console front end's output must read as the code page's text), and where
// the code page has no triangle the line starts without one. Silent in the
// fuzz build (platform/diagnostics.h).
#pragma once

#include <cstdio>
#include <string>

#include "platform/codepage.h"
#include "platform/diagnostics.h"

namespace version_client {

// Read at every diagnostic (there are a few a run): the code page may be
// set after the program started.
inline std::string DiagnosticMark() {
  const char16_t triangle = u'\u25B6';
  std::string text;
  if (!platform::WideToMultiByte(0, &triangle, 1, text) || text == "?") text.clear();
  return text;
}

}  // namespace version_client

#ifdef TOLMARK_QUIET_DIAGNOSTICS
#define VERSION_DIAGNOSTIC(...) TOLMARK_DIAGNOSTIC(__VA_ARGS__)
#else
#define VERSION_DIAGNOSTIC(format, ...)                                         \
  do {                                                                          \
    platform::WriteDiagnostic("%s" format, version_client::DiagnosticMark().c_str() \
                              __VA_OPT__(, ) __VA_ARGS__);                      \
    std::fflush(stdout);                                                        \
  } while (0)
#endif
