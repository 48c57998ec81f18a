// Root version 1 as the launcher is built with it (deploy/deployment.ini,
// [trust] and [signing]).
#pragma once

#include <string>

#include "patch/trust/root.h"

namespace trust {

// The keys of comma-separated hex text; false when one is malformed.
bool ParseKeyList(const std::string& text, KeyList* out);

// Root version 1 from the deployment's values; `signing_key` stands for the
// release and the timestamp role when their keys are empty. False when a
// key is malformed (then nothing is to be trusted).
bool BuiltInRoot(const std::string& signing_key, Root* out);

}  // namespace trust
