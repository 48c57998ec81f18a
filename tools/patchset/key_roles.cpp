#include "key_roles.h"

#include <algorithm>

#include "signing.h"

namespace patchset {

bool HasKey(const trust::Role& role, const crypto::PublicKey& key) {
  return std::find(role.keys.begin(), role.keys.end(), key) != role.keys.end();
}

bool CheckRoleKeys(const RoleCheck& c, const std::vector<crypto::SecretSeed>& seeds, std::string* error) {
  if (c.role->keys.empty()) {
    *error = c.root_label + ", has no " + c.name + " keys ([signing] public_key of deploy/deployment.ini is empty): " +
             "its launchers take no signatures";
    return false;
  }
  trust::KeyList distinct;
  for (const crypto::SecretSeed& seed : seeds) {
    const crypto::PublicKey key = crypto::PublicKeyOf(seed);
    if (!HasKey(*c.role, key)) {
      *error = "the key " + crypto::ToHex(key) + " is not a " + c.name + " key of " + c.root_label;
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
