/*
 * Replays a tree's history into the set of files its players hold, then compares a client folder
 * with that set or turns the set into a file list. Rows are applied version by version, from the
 * manifests if every version has one and otherwise from the plain lists, and the delete list is
 * applied last. Files are matched by folded path throughout, so spelling differences that folding
 * removes do not count as changes.
 */
#include "published_state.h"

#include <filesystem>

#include "patch/manifest/file_digest.h"
#include "platform/crypto.h"
#include "tree_manifest.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

const char kVersionFileFold[] = "online/vsn.dat";

// Applies one row over whatever earlier rows left. A file is in either files or gone_files, not
// both: one installed in version 1, removed in 2 and installed again in 3 ends in files with its
// gone mark cleared. A null digest also clears has_digest, so an older digest is not taken for the
// newer file's.
void Put(PublishedState* s, const CodePage& cp, const std::string& install_path, bool installs,
         const manifest::FileDigest* digest) {
  const ClientPath p = ClientPathFromInstallPath(install_path, cp);
  if (!installs) {
    s->files.erase(p.fold);
    s->gone_files.insert(p.fold);
    return;
  }
  s->gone_files.erase(p.fold);
  InstalledFile& f = s->files[p.fold];
  f.install_path = install_path;
  f.utf8 = p.utf8;
  f.has_digest = digest != nullptr;
  if (digest) f.digest = *digest;
}

// The rows of every manifest; false (and the state left to the lists) as
// soon as one version has none.
bool FoldManifests(const std::string& tree, const TreeHistory& history, const CodePage& cp, PublishedState* s,
                   std::string* error, bool* ok) {
  *ok = false;
  // The result depends on the lists running from oldest to newest, since each row overrides the
  // earlier ones.
  for (const auto& entry : history.lists) {
    manifest::Manifest m;
    bool present = false;
    if (!ReadTreeManifest(tree, entry.first, &m, &present, error)) return false;
    if (!present) return true;
    for (const manifest::Row& r : m.rows) Put(s, cp, r.file_path, r.installs, &r.file);
  }
  *ok = true;
  return true;
}

// Passes no digest, so files found this way can be compared by name only.
void FoldLists(const TreeHistory& history, const CodePage& cp, PublishedState* s) {
  for (const auto& entry : history.lists)
    for (const ListedRow& r : entry.second) Put(s, cp, r.InstallPath(), !r.ListedOnly(), nullptr);
}

// Lines ending in "/" once folded are folders and take everything beneath them; other lines name
// one file. The names are recorded as gone even when no row had installed them.
void DropDeleted(const TreeHistory& history, const CodePage& cp, PublishedState* s) {
  for (const std::string& line : history.delete_lines) {
    std::string fold = ClientPathFromInstallPath(line, cp).fold;
    if (fold.empty() || fold.back() != '/') {
      s->files.erase(fold);
      s->gone_files.insert(fold);
      continue;
    }
    s->gone_folders.insert(fold);
    // The map is sorted, so all paths starting with the folder's fold are adjacent: for
    // "online/old/" the walk starts at the first key not below it and stops at the first without
    // that prefix. The trailing slash keeps "online/older.dat" out.
    for (auto it = s->files.lower_bound(fold); it != s->files.end() && it->first.compare(0, fold.size(), fold) == 0;)
      it = s->files.erase(it);
  }
}

std::string DigestText(const manifest::FileDigest& d) {
  return std::to_string(d.size) + " bytes, SHA-256 " + crypto::ToHex(d.sha256).substr(0, 16) + "...";
}

}  // namespace

bool ReadPublishedState(const std::string& tree, const TreeHistory& history, const CodePage& cp,
                        PublishedState* out, std::string* error) {
  PublishedState s;
  s.newest = history.Newest();
  if (!FoldManifests(tree, history, cp, &s, error, &s.digests)) return false;
  // A version without a manifest may be met after earlier ones were already folded in, so those
  // partial results are dropped before the lists are replayed from the start.
  if (!s.digests) {
    s.files.clear();
    s.gone_files.clear();
    FoldLists(history, cp, &s);
  }
  DropDeleted(history, cp, &s);
  *out = std::move(s);
  return true;
}

bool CheckPrevious(const std::vector<ClientFile>& previous, const PublishedState& state, std::string* error) {
  const std::string head =
      "--previous does not hold version " + std::to_string(state.newest) + ", the tree's newest: ";
  const std::string where = state.digests ? "lists/" + std::to_string(state.newest) + ".manifest and those before it"
                                          : "the tree's lists";
  // Files that match the state are taken out of this map as the loop goes, which leaves just those
  // the state does not install.
  std::map<std::string, const ClientFile*> given;
  for (const ClientFile& f : previous)
    if (f.path.fold != kVersionFileFold) given[f.path.fold] = &f;
  for (const auto& [fold, installed] : state.files) {
    if (fold == kVersionFileFold) continue;
    auto it = given.find(fold);
    if (it == given.end()) {
      *error = head + installed.utf8 +
               " is missing from it (" + where + " install it)";
      return false;
    }
    manifest::FileDigest d;
    // Without a recorded digest, being present is enough. A file whose digest cannot be computed
    // counts as different.
    if (installed.has_digest && (!it->second->Digest(&d) || !(d == installed.digest))) {
      *error = head + it->second->path.utf8 + " differs (version " + std::to_string(state.newest) + " installs " +
               DigestText(installed.digest) + "; --previous holds " + DigestText(d) + ")";
      return false;
    }
    given.erase(it);
  }
  // A leftover file is refused only if the tree removed it, by its own name or through a folder
  // above it; a file the tree never mentioned is accepted.
  for (const auto& [fold, file] : given) {
    bool gone = state.gone_files.count(fold) != 0;
    for (const std::string& folder : state.gone_folders) gone = gone || fold.compare(0, folder.size(), folder) == 0;
    if (!gone) continue;
    *error = head + file->path.utf8 + " is in it, and version " + std::to_string(state.newest) +
             " took it away (players of it no longer have it)";
    return false;
  }
  return true;
}

// Useful for comparing content only when state.digests is set, as otherwise the digests copied
// here were never filled in.
std::vector<ClientFile> StateFiles(const PublishedState& state, const CodePage& cp) {
  std::vector<ClientFile> out;
  for (const auto& entry : state.files) {
    ClientFile f;
    f.path = ClientPathFromInstallPath(entry.second.install_path, cp);
    f.known = entry.second.digest;
    out.push_back(f);
  }
  return out;
}

}  // namespace patchset
