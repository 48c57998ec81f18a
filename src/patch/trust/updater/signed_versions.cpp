/*
 * Merges two version lists through a sorted set, which both orders them and drops versions named
 * twice.
 */
#include "patch/trust/updater/signed_versions.h"

#include <set>

namespace trust {

std::vector<std::int32_t> MergeSignedVersions(const std::vector<std::int32_t>& server,
                                              const std::vector<std::int32_t>& signed_versions, std::int32_t newest,
                                              std::size_t limit) {
  std::int32_t oldest = server.empty() ? 0 : server.front();
  std::set<std::int32_t> above;
  for (const auto* list : {&server, &signed_versions}) {
    for (std::int32_t v : *list)
      if (v > oldest && v <= newest) above.insert(v);
  }
  std::vector<std::int32_t> out;
  if (!server.empty()) out.push_back(oldest);
  std::size_t room = limit > out.size() ? limit - out.size() : 0;
  // The lowest versions above the oldest give way: with limit 4, oldest 1 and 2 to 6 above it,
  // room is 3, so 2 and 3 are skipped, leaving 1, 4, 5, 6.
  std::size_t skip = above.size() > room ? above.size() - room : 0;
  for (std::int32_t v : above) {
    if (skip > 0) {
      --skip;
      continue;
    }
    out.push_back(v);
  }
  return out;
}

}  // namespace trust
