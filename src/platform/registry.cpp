/*
 * Hands each registry write to the sink in g_sink, or to SystemWriteRegistry when none is set.
 */
#include "platform/registry.h"

#include <atomic>

namespace platform {

bool SystemWriteRegistry(const RegistryWrite& write);

namespace {
std::atomic<RegistrySink*> g_sink{nullptr};
}

void SetRegistrySink(RegistrySink* sink) { g_sink.store(sink); }

bool WriteRegistryString(RegistryRoot root, const std::string& key, const char* value_name,
                         const std::string& data) {
  // has_value tells a null name from an empty one, as both are stored as "".
  RegistryWrite write{root, key, value_name != nullptr, value_name ? value_name : "", data};
  if (RegistrySink* sink = g_sink.load()) return sink->Write(write);
  return SystemWriteRegistry(write);
}

}  // namespace platform
