// Holds the secret keys given for a signature to the role of a root that
// must make it, before anything is written: a file that launchers would
// refuse for its signatures is never published.
#pragma once

#include <string>
#include <vector>

#include "patch/trust/root.h"
#include "platform/crypto.h"

namespace patchset {

struct RoleCheck {
  const trust::Role* role = nullptr;
  const char* name = "";   // "release", "timestamp"
  std::string root_label;  // "root 2, the tree's newest root"
  std::string option;      // how to give the keys: "--sign-key"
  // For the message about a key outside the role: the root's other role,
  // and the roots before it (oldest first), which may have held the key.
  const trust::Role* other_role = nullptr;
  const char* other_name = "";
  std::vector<trust::Root> earlier;
};

// True when every seed is a key of the role and at least its threshold of
// distinct ones are given; otherwise false with a message naming the role:
// "the key <hex> is not a release key of root 2, the tree's newest root",
// with what the key is instead when the check knows: "(it is root 2's
// release key, not its timestamp key)", "(it was a timestamp key of root
// 1, which root 2 replaced)".
bool CheckRoleKeys(const RoleCheck& check, const std::vector<crypto::SecretSeed>& seeds, std::string* error);

// The secret key files `files`, read and held to `check`; none at all
// passes only when `optional`.
bool ReadRoleKeys(const std::vector<std::string>& files, const RoleCheck& check, bool optional,
                  std::vector<crypto::SecretSeed>* seeds, std::string* error);

// Whether `key` is one of the role's.
bool HasKey(const trust::Role& role, const crypto::PublicKey& key);

}  // namespace patchset
