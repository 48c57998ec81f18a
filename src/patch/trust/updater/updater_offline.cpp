// Play while updates cannot be verified: a record that cannot be fetched
// or taken (expired, missing, unreachable, unsigned, a clock far off)
// refuses every update, but the installed client stays playable when it is
// exactly the newest version this launcher verified and installed before.
// A stored trust state or root that cannot be trusted vouches for nothing.
#include <string>

#include "patch/trust/record_state.h"
#include "patch/trust/updater/updater.h"

namespace trust {

int Updater::MayPlayUnverified(UpdaterHost& host, std::string* why) {
  trust::State state;
  if (!enabled_ || !keys_valid_ || stored_trust_broken_ || !trust::LoadState(host.InstallFolder(), &state, why)) {
    if (why->empty()) *why = "the stored trust cannot be read";
    return 0;
  }
  // The stored chain must lead to a root; when this run did not walk it
  // (no base was asked), it is walked here, nothing fetched for it.
  std::string stored;
  trust::RootChain chain;
  auto offline = [](std::uint32_t, std::string*, std::string* reason) {
    *reason = "not fetched while no update can be checked";
    return trust::FetchResult::kNetworkFailed;
  };
  if (!chain_walked_ && (!trust::LoadStoredChain(host.InstallFolder(), &stored, why) ||
                         !trust::WalkStoredChain(built_in_, stored, offline, &chain, why)))
    return 0;
  const bool current = state.installed != 0 && state.installed == state.newest && host.InstalledVersionKnown() &&
                       host.InstalledVersion() == state.installed;
  if (!current) {
    *why = "the installed client is not the newest version this launcher verified";
    return 0;
  }
  return 1;
}

// The state stored when the record was taken is the file's content for the
// rest of the run: a client found current costs no read, and one that
// already says so no write.
void Updater::NoteInstalled(UpdaterHost& host, std::int32_t version) {
  if (!enabled_ || !trusted_ || version != record_.newest || state_.installed == version) return;
  state_.installed = version;
  if (!trust::SaveState(host.InstallFolder(), state_))
    host.LogDiagnostic("the trust state cannot be stored in " + host.InstallFolder() + trust::kStateFile);
}

}  // namespace trust
