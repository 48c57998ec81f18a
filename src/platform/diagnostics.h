// Diagnostics of the readers (archive extraction, the version client, the
// table parser): lines on the standard output, which the windowed program
// does not show and the console front end and the tests do. The fuzz build
// defines TOLMARK_QUIET_DIAGNOSTICS: there nearly every input is malformed,
// and printing its complaint would take most of each execution's time. The
// quiet form still checks the format against its arguments.
// A front end that rewrites a line in place on the standard output (the
// console's progress line) takes them through a sink, so that they come
// between its lines instead of into one: transfers unpack their archives
// while others still run.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

class DiagnosticSink {
 public:
  virtual ~DiagnosticSink() = default;
  // One diagnostic as formatted, with its own line ends.
  virtual void WriteDiagnostic(const std::string& text) = 0;
};

// Routes every later diagnostic to `sink` (nullptr: the standard output);
// returns the sink it replaces.
DiagnosticSink* SetDiagnosticSink(DiagnosticSink* sink);
// Formats as printf does and writes to the sink or the standard output.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void WriteDiagnostic(const char* format, ...);

}  // namespace platform

#ifdef TOLMARK_QUIET_DIAGNOSTICS
#define TOLMARK_DIAGNOSTIC(...)              \
  do {                                       \
    if (false) std::printf(__VA_ARGS__);     \
  } while (0)
#else
#define TOLMARK_DIAGNOSTIC(...) platform::WriteDiagnostic(__VA_ARGS__)
#endif
