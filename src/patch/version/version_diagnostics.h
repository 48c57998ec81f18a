// Diagnostics of the version client go to standard output, which the windowed
// program does not show. Each starts with A2 BA, a right-pointing triangle in
// the Korean code page.
#pragma once

#include <cstdio>

#define VERSION_DIAGNOSTIC(...)          \
  do {                                   \
    std::fputs("\xA2\xBA", stdout);      \
    std::printf(__VA_ARGS__);            \
    std::fflush(stdout);                 \
  } while (0)
