// What a launcher remembers of the version records it trusted, so that a
// later run can refuse an older one: kept beside the client in
// "Online\trust.dat" and replaced in one step (never half written).
//
// The layout: docs/formats/trust-state.md.
//
// Sequence, newest and issued were vouched for by the timestamp keys that
// `keys` names: when the root of trust hands the record to other keys, they
// start afresh (so a stolen key that drove them up cannot lock players out
// once it is rotated away). Format 1 (no keys, no installed line) is still
// read: its keys are those of the root it names.
//
// A missing file is a launcher that has trusted nothing yet; a damaged one
// is refused rather than taken as empty, so that deleting half of it cannot
// reopen a rollback. The file belongs to the launcher alone: no patch may
// name it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto.h"

namespace trust {

inline constexpr char kStateFile[] = "Online\\trust.dat";

struct State {
  std::uint32_t root = 1;
  bool keys_known = false;  // false: a format-1 file, or nothing trusted yet
  crypto::Sha256Digest keys{};
  std::uint64_t sequence = 0;  // 0: no record trusted yet
  crypto::Sha256Digest record{};
  std::int32_t newest = 0;
  std::int64_t issued = 0;
  std::int32_t installed = 0;
  std::vector<std::string> mirrors;
};

std::string FormatState(const State& s);
int ParseState(std::string_view text, State* out, std::string* why);

// Reads the state file under the client folder `install` (Windows-style,
// ending with a backslash): 1 read (an absent file gives the empty state),
// 0 damaged.
int LoadState(const std::string& install, State* out, std::string* why);
// Replaces the state file in one step.
bool SaveState(const std::string& install, const State& s);

}  // namespace trust
