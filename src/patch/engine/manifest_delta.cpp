// Manifests built from one the client already holds: a patch of one file
// in a client of thousands fetches a few hundred bytes of a manifest that
// describes every file. The manifest of the installed version is kept
// beside the client (patch/engine/chunked_files/known_metadata.h); those fetched this
// run are in the temporary folder. Any of them counts only as the trusted
// version index binds it, and so does what a delta builds from it.
#include <cstdio>

#include "patch/delta/text_delta.h"
#include "patch/engine/chunked_files/known_metadata.h"
#include "patch/engine/patch_engine.h"
#include "patch/manifest/file_digest.h"
#include "patch/paths/patch_paths.h"
#include "platform/file_system.h"

bool CHTTPDownloader::HeldManifest(std::int32_t version, std::string* text) {
  const manifest::FileDigest* bound = verifier_.BoundManifest(version);
  if (!bound) return false;
  const std::string name = known::ManifestName(version), temporary = TemporaryFolder();
  return known::Read(temporary, name, *bound, text) || known::Read(temporary + "chunks\\", name, *bound, text) ||
         known::Read(known::Folder(patchpath::WithBackslash(InstallFolder())), name, *bound, text);
}

std::int32_t CHTTPDownloader::ManifestBaseFor(std::int32_t version) const {
  const std::int32_t accepted = verifier_.AcceptedBelow(version);
  return accepted > 0 ? accepted : (installed_version_ < version ? installed_version_ : 0);
}

int CHTTPDownloader::FetchManifestDelta(const std::string& base, std::int32_t version, std::int32_t from) {
  const manifest::FileDigest* want = verifier_.BoundManifest(version);
  const manifest::FileDigest* have = from > 0 && from != version ? verifier_.BoundManifest(from) : nullptr;
  std::string reference;
  if (!want || !have || !HeldManifest(from, &reference)) return 0;
  const std::string address = base + "/deltas/" + delta::PairName(have->sha256, want->sha256);
  std::string built, why;
  auto accept = [&](const std::string& body) {
    return delta::ApplyTextDelta(reference, body, static_cast<std::size_t>(want->size), &built, &why) &&
           manifest::DigestOf(built) == *want;
  };
  delivery::Room::Small got =
      room_->FetchSmall(address, static_cast<std::size_t>(want->size), accept, [this] { return Stopped(); });
  const std::string name = known::ManifestName(version);
  if (got.failure != delivery::Failure::kNone) {
    if (owner_ && got.failure != delivery::Failure::kStopped)
      owner_->LogDiagnostic(name + " fetched whole: no delta from version " + std::to_string(from) + " (" +
                            (why.empty() ? got.why : why) + ")");
    return 0;
  }
  known::KeepPlain(TemporaryFolder(), name, built);
  return 1;  // the manifest's check reads it back, whole or not
}

// Once the patch is in, what the next one builds its metadata from.
void CHTTPDownloader::KeepKnownMetadata() {
  const manifest::Manifest* newest = verifier_.Enabled() ? verifier_.NewestManifest() : nullptr;
  known::Installed installed;
  if (!newest || !HeldManifest(newest->version, &installed.manifest_text)) return;
  installed.version = newest->version;
  installed.manifest = newest;
  installed.temporary_chunks = TemporaryFolder() + "chunks\\";
  known::KeepInstalled(known::Folder(patchpath::WithBackslash(InstallFolder())), installed);
}
