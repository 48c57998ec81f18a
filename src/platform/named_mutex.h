// The named mutex the launcher probes to learn whether an administration
// tool is running beside it.
#pragma once

#include <string>

namespace platform {

// Creates the mutex `name` asking for initial ownership, notes whether it
// existed already, then releases and closes it at once. True only when it
// existed before (another process holds it). Where there are no named
// mutexes the answer is false.
bool NamedMutexExisted(const std::string& name);

}  // namespace platform
