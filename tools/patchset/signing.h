// The publisher's side of signed patch sets: the secret key file and the
// signed manifest written beside each version list.
//
// A secret key file holds one line: the 64 hexadecimal digits of an
// Ed25519 seed. Whoever holds it can publish patches that every launcher
// built with its public key installs, so it is written readable by its
// owner only and never overwritten.
#pragma once

#include <string>
#include <vector>

#include "patch/manifest/manifest.h"
#include "platform/crypto.h"
#include "published_version.h"

namespace signing {

// Writes a new secret key to `path` (refused when the file exists) and
// returns the "public_key = ..." line for deploy/deployment.ini.
int GenerateKey(const std::string& path, std::string* public_line, std::string* error);
int ReadSecretKey(const std::string& path, crypto::SecretSeed* seed, std::string* error);
// Every file of `paths`, in order.
int ReadSecretKeys(const std::vector<std::string>& paths, std::vector<crypto::SecretSeed>* seeds, std::string* error);

// The manifest of a version from exactly the bytes players will fetch.
manifest::Manifest ManifestOf(const patchset::PublishedVersion& v);

// Writes ROOT/lists/<version>.manifest, signed; called before the version's
// list appears, so that no list is ever served without its manifest. One
// key writes the single signature line; several write one line per key,
// each naming its key.
int WriteManifest(const std::string& tree, const patchset::PublishedVersion& v,
                  const std::vector<crypto::SecretSeed>& seeds, std::string* error);

}  // namespace signing
