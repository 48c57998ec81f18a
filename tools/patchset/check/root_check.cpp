/*
 * Starts the chain at the built-in root and lets FollowRoots extend it through a callback that
 * reads root files from the findings' source. The callback leaves its last path and outcome in
 * shared locals, from which a failed walk is worded.
 */
#include "root_check.h"

#include "tree_root.h"

namespace patchset::check {

trust::RootChain CheckRootChain(Findings& f, const trust::Root& built_in) {
  trust::RootChain chain;
  chain.roots.push_back(built_in);
  std::string last;
  Got got = Got::kOk;
  auto fetch = [&f, &last, &got](std::uint32_t version, std::string* text, std::string* why) {
    last = RootPath(version);
    got = f.source().Read(last, trust::kRootLimit, text, why);
    switch (got) {
      case Got::kOk: f.First(last); return trust::FetchResult::kOk;
      case Got::kMissing: return trust::FetchResult::kHttpError;
      case Got::kTooLarge: *why = "larger than the " + std::to_string(trust::kRootLimit) + " bytes launchers read";
        return trust::FetchResult::kTooLarge;
      default: return trust::FetchResult::kNetworkFailed;
    }
  };
  bool grew = false;
  std::string why;
  if (trust::FollowRoots(fetch, &chain, &grew, &why)) return chain;
  // `got` still holds the outcome of the last read, which tells a file that could not be read from
  // a root that was not accepted.
  if (got == Got::kFailed)
    f.Problem(last, "cannot be read (" + why + ")");
  else
    f.Problem(last, "not taken as the root after root " + std::to_string(chain.Top().version) + " (" + why +
                        "); launchers stop at root " + std::to_string(chain.Top().version));
  return chain;
}

}  // namespace patchset::check
