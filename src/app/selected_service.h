// The selected-service block: which server group, nation and service type
// this run serves, with the addresses and names that follow from it. The
// startup sequence fills it (it is part of the launcher's context); the
// launch, the local files, the registry and the web links read it.
#pragma once

#include "app/flow/selected_service.h"

namespace app {
using flow::SelectedService;
}  // namespace app
