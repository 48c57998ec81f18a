#include "platform/registry.h"

namespace platform {

// There is no registry here: the write has nowhere to go.
bool SystemWriteRegistry(const RegistryWrite&) { return false; }

}  // namespace platform
