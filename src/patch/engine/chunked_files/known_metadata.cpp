#include "patch/engine/chunked_files/known_metadata.h"

#include <set>

#include "patch/manifest/file_digest.h"
#include "platform/durable_file.h"
#include "platform/file_system.h"

namespace known {
namespace {

// An index fetched this run moves in; one kept from before stays.
void TakeIndex(const std::string& folder, const std::string& temporary_chunks, const manifest::ChunkBinding& b) {
  const std::string name = IndexName(b.index.sha256);
  std::string text;
  if (Read(folder, name, b.index, &text)) return;
  if (!Read(temporary_chunks, name, b.index, &text)) return;
  if (platform::MoveFileOver(temporary_chunks + name, folder + name) != platform::ReplaceResult::kOk)
    KeepPlain(folder, name, text);
}

}  // namespace

std::string Folder(const std::string& install_folder) { return install_folder + "Online\\trust.known\\"; }

std::string ManifestName(std::int32_t version) { return std::to_string(version) + ".manifest"; }

std::string IndexName(const crypto::Sha256Digest& sha256) { return crypto::ToHex(sha256) + ".index"; }

void KeepPlain(const std::string& folder, const std::string& name, const std::string& text) {
  patchfs::CreateFolder(folder.substr(0, folder.size() - 1));
  if (patchfs::File f = patchfs::Open(folder + name, "wb")) std::fwrite(text.data(), 1, text.size(), f.get());
}

bool Read(const std::string& folder, const std::string& name, const manifest::FileDigest& want, std::string* text) {
  return manifest::ReadSmallFile(folder + name, static_cast<std::size_t>(want.size), text) &&
         manifest::DigestOf(*text) == want;
}

void KeepInstalled(const std::string& folder, const Installed& installed) {
  if (!installed.manifest) return;
  std::set<std::string> kept{ManifestName(installed.version)};
  KeepPlain(folder, ManifestName(installed.version), installed.manifest_text);
  for (const manifest::ChunkBinding& b : installed.manifest->chunks) {
    TakeIndex(folder, installed.temporary_chunks, b);
    kept.insert(IndexName(b.index.sha256));
  }
  for (const patchfs::FolderEntry& e : patchfs::ListFolder(folder))
    if (!e.is_folder && !kept.count(e.name)) patchfs::RemoveFile(folder + e.name);
}

}  // namespace known
