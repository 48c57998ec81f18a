/*
 * Wraps each call in a ShellRequest for the sink in g_sink, or calls the system function when no
 * sink is set.
 */
#include "platform/shell.h"

#include <atomic>

namespace platform {

bool SystemShellOpen(const std::string& address);
bool SystemShellStart(const ShellRequest& request);

namespace {
std::atomic<ShellSink*> g_sink{nullptr};
}

void SetShellSink(ShellSink* sink) { g_sink.store(sink); }

bool ShellOpen(const std::string& address) {
  ShellRequest request{"open", address, ""};
  // One load serves both the test and the call, so a concurrent SetShellSink cannot turn the
  // pointer null between them.
  if (ShellSink* sink = g_sink.load()) return sink->Execute(request);
  return SystemShellOpen(address);
}

bool ShellStart(const std::string& verb, const std::string& file, const std::string& parameters) {
  ShellRequest request{verb, file, parameters};
  if (ShellSink* sink = g_sink.load()) return sink->Execute(request);
  return SystemShellStart(request);
}

}  // namespace platform
