#include "platform/named_mutex.h"

namespace platform {

// No administration tool runs beside the launcher outside Windows.
bool NamedMutexExisted(const std::string&) { return false; }

}  // namespace platform
