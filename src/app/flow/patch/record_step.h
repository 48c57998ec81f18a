// The flow's step after each version query in a launcher with the
// publisher's key: the signed newest-version record decides the newest
// version, and a record that cannot be trusted refuses every update with
// one message, before anything is installed, deleted or started; only a
// client that is exactly the newest version verified before is started.
#pragma once

#include <cstdint>

namespace flow {

class LauncherContext;

// The one message of a refused record.
inline constexpr char kUntrustedRecordText[] =
    "The patch server's version record could not be trusted, so nothing was installed.\n"
    "Please try again later.";
// The same when the computer's clock lies far outside the record's validity.
inline constexpr char kUntrustedRecordClockText[] =
    "The patch server's version record could not be trusted, so nothing was installed.\n"
    "Please check that the date and time of this computer are set correctly, then try again.";

enum class RecordVerdict {
  kGoOn,           // `latest` and `oldest` are the signed ones (or the server's without a key)
  kPlayInstalled,  // no update could be checked; the installed client is the newest verified
  kRefused,        // the message was shown
};

RecordVerdict EstablishSignedNewest(LauncherContext& ctx, std::int32_t& latest, std::int32_t& oldest);

// After the client was installed or found current under this run's record.
void NoteInstalled(LauncherContext& ctx, std::int32_t version);

}  // namespace flow
