// Following the root of trust forward: from the root a launcher is built
// with, each "lists/root/N+1" one step at a time, at most kMaxRootSteps new
// ones in one run.
//
// What the launcher has reached is kept beside the client as the whole
// chain ("Online\trust.root": the texts of roots 2, 3, ... N one after
// another, replaced in one step), and every run walks it again from the
// built-in root, so a stored root counts only when the signatures lead to
// it: a file put there by anyone else is refused, never taken as a first
// run. A file that holds the newest root alone (as launchers once kept it)
// is completed from the server's roots before it counts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "patch/trust/root.h"

namespace trust {

inline constexpr char kRootFile[] = "Online\\trust.root";
// Room for a few hundred rotations of large key sets.
inline constexpr std::size_t kChainLimit = 4u << 20;

// Fetches the root of `version` into `text`.
// How a fetch of a root ended: an error page means the server has no such root.
enum class FetchResult { kOk, kNetworkFailed, kHttpError, kTooLarge };

using RootFetch = std::function<FetchResult(std::uint32_t version, std::string* text, std::string* why)>;

struct RootChain {
  std::vector<Root> roots;  // versions 1, 2, ... N in order; never empty once walked
  std::string text;         // the stored form: the texts of roots 2..N

  const Root& Top() const { return roots.back(); }
  // The root of `version`, or null when the chain does not hold it.
  const Root* Find(std::uint32_t version) const;
};

// The chain from `built_in` through the stored texts `stored` (empty: the
// built-in root alone). A version missing below a stored one is asked of
// `fetch`. 1 with `out`, 0 with the reason.
int WalkStoredChain(const Root& built_in, std::string_view stored, const RootFetch& fetch, RootChain* out,
                    std::string* why);

// Moves `chain` forward while the server has the next root; an HTTP error
// ends the chain, a root that does not count or a broken transfer refuses
// (0 with the reason). `grew` tells whether a root was added.
int FollowRoots(const RootFetch& fetch, RootChain* chain, bool* grew, std::string* why);

// The stored chain's text under the client folder `install` ("" when there
// is none): 0 when it cannot be read or is too large.
int LoadStoredChain(const std::string& install, std::string* text, std::string* why);
bool SaveChain(const std::string& install, const RootChain& chain);

}  // namespace trust
