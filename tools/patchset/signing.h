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

namespace signing {

// Writes a new secret key to `path` (refused when the file exists) and
// returns the "public_key = ..." line for deploy/deployment.ini.
int GenerateKey(const std::string& path, std::string* public_line, std::string* error);
int ReadSecretKey(const std::string& path, crypto::SecretSeed* seed, std::string* error);

// One row of a published list as the manifest describes it.
struct PublishedRow {
  std::string archive_path;  // under ROOT/files, "/" separated, as the launcher asks for it
  bool installs = true;
  std::string file_path;     // under the client folder, "\" separated
  manifest::FileDigest file;  // of the installed file
};

// Writes ROOT/lists/<version>.manifest for the list, delete list and notes
// as they now stand in the tree.
int WriteManifest(const std::string& tree, int version, const std::vector<PublishedRow>& rows,
                  const crypto::SecretSeed& seed, std::string* error);

}  // namespace signing
