/*
 * Reads the secret keys of a publication and holds them to the newest root of the tree, writing
 * nothing. The release keys are read first, because the first of them stands in when no timestamp
 * keys are given, and because a root made of the keys themselves is the starting point when no
 * built-in root is supplied. The tree's roots are then followed from that start, and both sets of
 * keys are checked against the last one reached. The result reaches the caller only when every
 * check has passed.
 */
#include "publication_keys.h"

#include "key_roles.h"
#include "signing.h"
#include "tree_root.h"

namespace patchset {
namespace {

// Drops repeated keys and asks for a signature from each distinct one: seeds A, A, B give two keys
// and a threshold of 2. Counting the seeds instead would give 3, which two keys could never meet.
trust::Role RoleOf(const std::vector<crypto::SecretSeed>& seeds) {
  trust::Role role;
  for (const crypto::SecretSeed& s : seeds)
    if (!HasKey(role, crypto::PublicKeyOf(s))) role.keys.push_back(crypto::PublicKeyOf(s));
  role.threshold = static_cast<int>(role.keys.size());
  return role;
}

// Root 1 of launchers built with the given keys alone: it has no root
// keys, so no lists/root/N can follow it.
trust::Root RootOfKeys(const PublicationKeys& keys) {
  trust::Root root;
  root.release = RoleOf(keys.release);
  root.timestamp = RoleOf(keys.timestamp);
  return root;
}

// The first release key stands for the timestamp role only when that
// role is one key of its own.
bool CheckDefaultTimestampKey(const PublicationKeys& keys, std::string* error) {
  // Needs at least one release key; ReadPublicationKeys refuses an empty list before it gets here.
  const crypto::PublicKey first = crypto::PublicKeyOf(keys.release[0]);
  const std::string label = NewestRootLabel(keys.root);
  if (!HasKey(keys.root.timestamp, first)) {
    *error = "the timestamp key is missing: the record must be signed by a timestamp key of " + label +
             ", and the key " + crypto::ToHex(first) + " (the first --sign-key) is not one; give the key of role " +
             "\"timestamp\" with --timestamp-key";
    return false;
  }
  // The default supplies a single key, so a threshold of 2 or more cannot be met even though that
  // key belongs to the role.
  if (keys.root.timestamp.threshold > 1) {
    *error = label + ", asks for " + std::to_string(keys.root.timestamp.threshold) +
             " timestamp keys to sign the record: give each with --timestamp-key";
    return false;
  }
  return true;
}

}  // namespace

bool ReadPublicationKeys(const PublicationKeyFiles& files, PublicationKeys* out, std::string* error) {
  if (files.release.empty()) {
    *error = "a signed publication needs --sign-key";
    return false;
  }
  const bool default_timestamp = files.timestamp.empty();
  const std::vector<std::string> timestamp_files =
      default_timestamp ? std::vector<std::string>{files.release[0]} : files.timestamp;
  PublicationKeys keys;
  if (!signing::ReadSecretKeys(files.release, &keys.release, error) ||
      !signing::ReadSecretKeys(timestamp_files, &keys.timestamp, error))
    return false;
  const trust::Root built_in = files.built_in_root ? *files.built_in_root : RootOfKeys(keys);
  std::vector<trust::Root> chain;
  if (!ReadTreeRoots(files.tree, built_in, &chain, error)) return false;
  // The newest root is taken off the chain, so that what is left is the earlier roots, which the
  // role checks below receive separately.
  keys.root = chain.back();
  chain.pop_back();
  keys.built_in = built_in;
  const std::string label = NewestRootLabel(keys.root);
  if (!CheckRoleKeys({&keys.root.release, "release", label, "--sign-key", &keys.root.timestamp, "timestamp", chain},
                     keys.release, error))
    return false;
  const bool timestamp_ok =
      default_timestamp ? CheckDefaultTimestampKey(keys, error)
                        : CheckRoleKeys({&keys.root.timestamp, "timestamp", label, "--timestamp-key",
                                         &keys.root.release, "release", chain},
                                        keys.timestamp, error);
  if (!timestamp_ok) return false;
  *out = std::move(keys);
  return true;
}

}  // namespace patchset
