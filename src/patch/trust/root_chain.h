// Following the root of trust forward: from the root a launcher trusts, each
// "lists/root/N+1" the server has, one step at a time, at most
// kMaxRootSteps in one run. The newest trusted root is kept beside the
// client ("Online\trust.root", replaced in one step); without one the
// launcher starts from its built-in version 1.
#pragma once

#include <functional>
#include <string>

#include "patch/trust/bounded_fetch.h"
#include "patch/trust/root.h"

namespace trust {

inline constexpr char kRootFile[] = "Online\\trust.root";

// Fetches the root of `version` into `text`.
using RootFetch = std::function<FetchResult(std::uint32_t version, std::string* text, std::string* why)>;

// Moves `current` forward while the server has the next root; an HTTP
// error ends the chain, a root that does not count or a broken transfer
// refuses (0 with the reason). `text` gets the newest root's text ("" when
// none was taken).
int FollowRoots(const RootFetch& fetch, Root* current, std::string* text, std::string* why);

// The root stored under the client folder `install`, or `built_in` when
// none is: 0 when the stored one is damaged.
int LoadStoredRoot(const std::string& install, const Root& built_in, Root* out, std::string* why);
bool SaveRoot(const std::string& install, const std::string& text);

}  // namespace trust
