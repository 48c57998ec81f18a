// Diagnostics of the readers (archive extraction, the version client, the
// table parser): lines on the standard output, which the windowed program
// does not show and the console front end and the tests do. The fuzz build
// defines TOLMARK_QUIET_DIAGNOSTICS: there nearly every input is malformed,
// and printing its complaint would take most of each execution's time. The
// quiet form still checks the format against its arguments.
#pragma once

#include <cstdio>

#ifdef TOLMARK_QUIET_DIAGNOSTICS
#define TOLMARK_DIAGNOSTIC(...)              \
  do {                                       \
    if (false) std::printf(__VA_ARGS__);     \
  } while (0)
#else
#define TOLMARK_DIAGNOSTIC(...) std::printf(__VA_ARGS__)
#endif
