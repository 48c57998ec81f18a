// The keys of a signed publication, read and held to the tree's newest
// root before anything is written: the release keys sign the manifest and
// the version index, the timestamp keys the record. Without timestamp keys
// the first release key signs the record, as in a tree whose root gives
// both roles to one key; once a rotation has parted them, publishing
// without the timestamp key is refused rather than leaving a record that
// launchers refuse.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "patch/trust/root.h"
#include "platform/crypto.h"

namespace patchset {

struct PublicationKeyFiles {
  std::string tree;
  std::vector<std::string> release;    // --sign-key, in order
  std::vector<std::string> timestamp;  // --timestamp-key; empty: the first release key
  // Root 1 of the tree's launchers; unset: one whose roles are the keys
  // given, as for launchers built with those keys alone.
  std::optional<trust::Root> built_in_root;
};

struct PublicationKeys {
  trust::Root root;  // the tree's newest root
  trust::Root built_in;  // root 1 of the tree's launchers, which the check starts at
  std::vector<crypto::SecretSeed> release, timestamp;
};

bool ReadPublicationKeys(const PublicationKeyFiles& files, PublicationKeys* out, std::string* error);

}  // namespace patchset
