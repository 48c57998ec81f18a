/*
 * Holds the secret keys given for a signature to the role that must make it. ReadRoleKeys loads
 * the key files and hands the seeds to CheckRoleKeys, which looks up each public half with HasKey
 * and then counts the distinct ones against the threshold. A key outside the role ends the check
 * at once, and WhatTheKeyIs adds what the other role and the earlier roots tell about it.
 */
#include "key_roles.h"

#include <algorithm>

#include "signing.h"

namespace patchset {

bool HasKey(const trust::Role& role, const crypto::PublicKey& key) {
  return std::find(role.keys.begin(), role.keys.end(), key) != role.keys.end();
}

namespace {

// Any name besides "release" and "timestamp" selects the root role. The result refers into `root`,
// which must outlive it.
const trust::Role& RoleNamed(const trust::Root& root, const std::string& name) {
  return name == "release" ? root.release : name == "timestamp" ? root.timestamp : root.root;
}

std::string WhatTheKeyIs(const RoleCheck& c, const crypto::PublicKey& key) {
  std::vector<std::string> notes;
  if (c.other_role && HasKey(*c.other_role, key))
    notes.push_back("it is a " + std::string(c.other_name) + " key there, not a " + c.name + " key");
  // Earlier roots lie oldest first, so going backwards names the latest holder: for a key of roots
  // 1 and 2 the note says root 2. Stopping there keeps the notes to two at most, which is all the
  // text below joins.
  for (auto it = c.earlier.rbegin(); it != c.earlier.rend(); ++it) {
    if (!HasKey(RoleNamed(*it, c.name), key)) continue;
    notes.push_back("it was a " + std::string(c.name) + " key of root " + std::to_string(it->version) +
                    ", which a rotation replaced");
    break;
  }
  if (notes.empty()) return "";
  std::string out = " (" + notes[0];
  if (notes.size() > 1) out += "; " + notes[1];
  return out + ": give the key of role \"" + c.name + "\" with " + c.option + ")";
}

}  // namespace

bool CheckRoleKeys(const RoleCheck& c, const std::vector<crypto::SecretSeed>& seeds, std::string* error) {
  if (c.role->keys.empty()) {
    *error = c.root_label + ", has no " + c.name + " keys ([signing] public_key of deploy/deployment.ini is empty): " +
             "its launchers take no signatures";
    return false;
  }
  // The threshold counts keys, not files: one key given twice for a threshold of 2 counts as 1 and
  // is refused.
  trust::KeyList distinct;
  for (const crypto::SecretSeed& seed : seeds) {
    const crypto::PublicKey key = crypto::PublicKeyOf(seed);
    if (!HasKey(*c.role, key)) {
      *error = "the key " + crypto::ToHex(key) + " is not a " + c.name + " key of " + c.root_label +
               WhatTheKeyIs(c, key);
      return false;
    }
    if (std::find(distinct.begin(), distinct.end(), key) == distinct.end()) distinct.push_back(key);
  }
  const int given = static_cast<int>(distinct.size());
  if (given < c.role->threshold) {
    *error = c.root_label + ", asks for " + std::to_string(c.role->threshold) + " " + c.name + " keys and " +
             std::to_string(given) + (given == 1 ? " was" : " were") + " given: give each with " + c.option;
    return false;
  }
  return true;
}

bool ReadRoleKeys(const std::vector<std::string>& files, const RoleCheck& check, bool optional,
                  std::vector<crypto::SecretSeed>* seeds, std::string* error) {
  return signing::ReadSecretKeys(files, seeds, error) &&
         ((optional && files.empty()) || CheckRoleKeys(check, *seeds, error));
}

}  // namespace patchset
