// Diagnostics of the version client go to standard output, which the windowed
// program does not show. Each starts with A2 BA, a right-pointing triangle in
// the Korean code page. Silent in the fuzz build (platform/diagnostics.h).
#pragma once

#include <cstdio>

#include "platform/diagnostics.h"

#ifdef TOLMARK_QUIET_DIAGNOSTICS
#define VERSION_DIAGNOSTIC(...) TOLMARK_DIAGNOSTIC(__VA_ARGS__)
#else
#define VERSION_DIAGNOSTIC(...)          \
  do {                                   \
    std::fputs("\xA2\xBA", stdout);      \
    std::printf(__VA_ARGS__);            \
    std::fflush(stdout);                 \
  } while (0)
#endif
