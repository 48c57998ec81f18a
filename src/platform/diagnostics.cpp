/*
 * Formats printf-style messages and passes each to the installed sink, or to standard output when
 * there is none. The sink is not owned here and must outlive any write that has already loaded its
 * pointer.
 */
#include "platform/diagnostics.h"

#include <atomic>
#include <cstdarg>
#include <vector>

namespace platform {
namespace {

std::atomic<DiagnosticSink*> g_sink{nullptr};

std::string Format(const char* format, std::va_list args) {
  // The first vsnprintf uses up `args`, so a second pass needs its own copy.
  std::va_list again;
  va_copy(again, args);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, format, args);
  std::string text;
  if (n < 0) {
    text.clear();
  } else if (static_cast<std::size_t>(n) < sizeof small) {
    // n leaves out the terminator: 255 characters still fit `small`, while 256 take a vector of
    // 257.
    text.assign(small, static_cast<std::size_t>(n));
  } else {
    std::vector<char> large(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    text.assign(large.data(), static_cast<std::size_t>(n));
  }
  va_end(again);
  return text;
}

}  // namespace

DiagnosticSink* SetDiagnosticSink(DiagnosticSink* sink) { return g_sink.exchange(sink); }

void WriteDiagnostic(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = Format(format, args);
  va_end(args);
  if (DiagnosticSink* sink = g_sink.load()) {
    sink->WriteDiagnostic(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace platform
