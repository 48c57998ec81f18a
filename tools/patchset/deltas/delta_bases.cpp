/*
 * Replays the tree's manifests in version order to learn what a client holds after each one, then
 * gathers the distinct copies of each path. Fold turns the state of one version into that of the
 * next; Keep merges the last few states, newest first, into the result.
 */
#include "deltas/delta_bases.h"

#include <algorithm>

#include "tree_manifest.h"

namespace patchset {
namespace {

using Installed = std::map<std::string, DeltaBase>;

// A row installs its file anew (from its own archive) or takes it away.
void Fold(const manifest::Manifest& m, int version, Installed* state) {
  for (const manifest::Row& r : m.rows) {
    if (!r.installs) {
      state->erase(r.file_path);
      continue;
    }
    DeltaBase& b = (*state)[r.file_path];
    b.file = r.file;
    b.archive_path = "files/" + r.archive_path;
    // The earlier index describes the earlier bytes; the loop over m.chunks below binds a new one
    // if this manifest has it.
    b.chunks.reset();
  }
  for (auto& entry : *state) entry.second.version = version;
  for (const manifest::ChunkBinding& c : m.chunks) {
    auto it = state->find(c.file_path);
    if (it != state->end()) it->second.chunks = c;
  }
}

void Keep(const Installed& state, std::map<std::string, std::vector<DeltaBase>>* out) {
  for (const auto& [path, base] : state) {
    std::vector<DeltaBase>& bases = (*out)[path];
    // The newest state is merged first, so a copy seen again stays at its newest version: digest A
    // in 101 and 102 and B in 103 give B at 103, then A at 102.
    const bool known = std::any_of(bases.begin(), bases.end(), [&](const DeltaBase& b) { return b.file == base.file; });
    if (!known) bases.push_back(base);
  }
}

}  // namespace

bool ReadDeltaBases(const std::string& tree, const TreeHistory& history, int versions,
                    std::map<std::string, std::vector<DeltaBase>>* out, std::string* error) {
  out->clear();
  Installed state;
  std::vector<Installed> recent;  // the state after each version, oldest first
  for (const auto& entry : history.lists) {
    manifest::Manifest m;
    bool present = false;
    if (!ReadTreeManifest(tree, entry.first, &m, &present, error)) return false;
    // Keep has not run yet, so the result is empty here, whichever versions came before.
    if (!present) return true;
    Fold(m, entry.first, &state);
    recent.push_back(state);
    if (recent.size() > static_cast<std::size_t>(versions)) recent.erase(recent.begin());
  }
  for (auto it = recent.rbegin(); it != recent.rend(); ++it) Keep(*it, out);
  return true;
}

}  // namespace patchset
