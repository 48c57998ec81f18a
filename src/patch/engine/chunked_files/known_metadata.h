// What the launcher keeps of the version it installed, beside the client,
// so that the next patch fetches only what changed in the metadata too:
// that version's signed manifest and the chunk indexes fetched for it, in
// "Online\trust.known\" (docs/formats/trust-state.md).
//
// The folder is among the names of the launcher's own state, which no
// patch may write or delete (patch/paths/client_path_rule.h), so that no
// file of the game is ever taken for it. Nothing here is trusted as it
// stands. A manifest counts only when the trusted version index binds its
// digest, an index only when a trusted manifest does; a file changed, cut
// short or planted there is passed over and the file fetched again. The
// next patch builds the new version's manifest and indexes from these by
// deltas (patch/delta/text_delta.h).
#pragma once

#include <cstdint>
#include <string>

#include "patch/manifest/manifest.h"

namespace known {

// "<install folder>Online\trust.known\" (the install folder ends with "\").
std::string Folder(const std::string& install_folder);

std::string ManifestName(std::int32_t version);
std::string IndexName(const crypto::Sha256Digest& sha256);

// Writes `text` to `folder` + `name` (the folder made when missing),
// plainly, not flushed: every reader checks the digest, so a copy a crash
// cut short is passed over, and a flush per file would cost a patch of
// many files more than its fetches.
void KeepPlain(const std::string& folder, const std::string& name, const std::string& text);

// The text of `folder` + `name` when it is `want` to the byte.
bool Read(const std::string& folder, const std::string& name, const manifest::FileDigest& want, std::string* text);

struct Installed {
  std::int32_t version = 0;
  std::string manifest_text;       // signed, as fetched
  const manifest::Manifest* manifest = nullptr;  // what it reads as
  std::string temporary_chunks;    // where this run kept the indexes it fetched ("...\chunks\")
};

// After a patch is in: the folder holds the installed version's manifest
// and every index it binds that is at hand (kept from earlier runs, or
// fetched by this one), and nothing else. Written plainly, not flushed:
// what a power cut leaves half-written is passed over by its digest.
void KeepInstalled(const std::string& folder, const Installed& installed);

}  // namespace known
