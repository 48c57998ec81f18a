// The flow's step after each version query in a launcher with the
// publisher's key: the signed newest-version record decides the newest
// version, and a record that cannot be trusted ends the run with one
// message, before anything is installed, deleted or started.
#pragma once

#include <cstdint>

namespace flow {

class LauncherContext;

// The one message of a refused record.
inline constexpr char kUntrustedRecordText[] =
    "The patch server's version record could not be trusted, so nothing was installed.\n"
    "Please try again later.";

// True to go on with `latest` the signed newest version (or, without a
// record port, the server's); false after the message was shown.
bool EstablishSignedNewest(LauncherContext& ctx, std::int32_t& latest, std::int32_t oldest);

}  // namespace flow
