// The player's download speed limit, kept in the client folder as one line
// of text ("2M", "500K", "none") in "Online\limit.dat", beside the other
// small files that tie the launcher to this client. The publisher does not
// ship it, and a patch touches only files the publisher shipped, so the
// choice outlives every patch and goes with the client folder when it is
// copied. Should a patch ever bring one, it is read like the player's own:
// a value that is not a limit is passed over for the deployment's.
#pragma once

#include <cstdint>
#include <string>

namespace flow {

inline constexpr char kLimitFile[] = "Online\\limit.dat";

struct StoredLimit {
  enum class State {
    kAbsent,      // the player never chose one
    kSet,         // `rate` bytes a second; 0: the player chose no limit
    kUnreadable,  // there, but not a limit (or not readable at all)
  };
  State state = State::kAbsent;
  std::uint64_t rate = 0;
};

// `path` is a launcher path (backslashes).
StoredLimit ReadStoredLimit(const std::string& path);
// Replaced in one step (a crash leaves the old choice or the new one);
// false when the choice could not be kept.
bool StoreLimit(const std::string& path, std::uint64_t bytes_per_second);

}  // namespace flow
