// The root of trust: which keys may sign for each role, and how many of
// them must. A launcher is built with root version 1; "lists/root/N" files
// move it forward one version at a time, each counting only when signed by
// a threshold of the previous version's root keys and of its own (so
// neither a stolen old key set nor a new one alone can move it), one key's
// signature counting once.
//
// The layout: docs/formats/root.md.
//
// A root file is at most kRootLimit bytes; a run takes at most kMaxRootSteps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "patch/trust/signed_text.h"

namespace trust {

inline constexpr std::size_t kRootLimit = 64 * 1024;
inline constexpr int kMaxRootSteps = 32;

struct Role {
  int threshold = 1;
  KeyList keys;
  bool operator==(const Role&) const = default;
};

struct Root {
  std::uint32_t version = 1;
  Role root, release, timestamp;
};

// A digest naming a role's keys and threshold, whatever order the keys
// are listed in: what the stored state keeps to tell a change of keys.
crypto::Sha256Digest RoleDigest(const Role& role);

std::string FormatRootBody(const Root& r);
// Reads a body alone, its signatures left to the caller: 1 with `out`.
int ParseRootBody(std::string_view body, Root* out);

// Reads a root whose signatures are not checked yet: 1 with `out`, `body`
// and `signatures`, 0 with the reason.
int ParseRoot(std::string_view text, Root* out, std::string_view* body, std::vector<KeySignature>* signatures,
              std::string* why);

// One step: `text` counts as the root after `trusted` only when it is
// version trusted.version + 1 and a threshold of each root key set signed
// it. 1 with `next`, 0 with the reason.
int StepRoot(const Root& trusted, std::string_view text, Root* next, std::string* why);

}  // namespace trust
