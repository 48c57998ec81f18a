/*
 * Joins the steps that give a new version its binary deltas: it gathers the copies players may
 * hold, lists the files the version installs, adds the copies of moved files, and has WriteDeltas
 * fill v->deltas. Bases are matched to targets by installed path, so a renamed file would find
 * none without AddMovedBases. The rows and chunk bindings of the version must be filled in
 * beforehand, since the targets are built from them.
 */
#include "deltas/version_deltas.h"

#include <filesystem>

#include "deltas/archive_member.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

// Row i of the plan and row i of the version must describe the same file: the source path comes
// from the first, the digest and sizes from the second.
std::vector<DeltaTarget> Targets(const VersionPlan& plan, const PublishedVersion& v) {
  std::vector<DeltaTarget> targets;
  for (std::size_t i = 0; i < v.rows.size() && i < plan.rows.size(); ++i) {
    const PublishedRow& row = v.rows[i];
    const ClientFile* file = plan.rows[i].file;
    // A row that is only listed installs nothing, and without a source file there is nothing to
    // make a delta of.
    if (row.listed_only || !file || file->source.empty()) continue;
    DeltaTarget t;
    t.install_path = row.installed_path;
    t.source = Utf8Path(file->source);
    t.file = row.content;
    t.archive_size = row.archive.size;
    for (const manifest::ChunkBinding& c : v.chunks) {
      if (c.file_path == row.installed_path) t.chunks = c;
    }
    targets.push_back(std::move(t));
  }
  return targets;
}

// Without a separator rfind gives npos, and npos + 1 wraps to 0, so the whole name is returned;
// "data\a.dat" gives "a.dat".
std::string Leaf(const std::string& install_path) { return install_path.substr(install_path.rfind('\\') + 1); }

// A file the version adds under a new name, moved or renamed from one it
// takes away (by the delete list): the copies of the old name are its
// bases, where they have its name or its content.
void AddMovedBases(const VersionPlan& plan, const std::vector<DeltaTarget>& targets,
                   std::map<std::string, std::vector<DeltaBase>>* bases) {
  std::vector<std::string> removed;
  for (const std::string& line : plan.delete_lines) {
    if (!line.empty() && line.back() != '\\' && bases->count(line)) removed.push_back(line);
  }
  for (const DeltaTarget& t : targets) {
    // A path with copies of its own keeps just those.
    if (bases->count(t.install_path)) continue;
    std::vector<DeltaBase> moved;
    for (const std::string& r : removed) {
      for (const DeltaBase& b : bases->at(r)) {
        if (Leaf(r) == Leaf(t.install_path) || b.file == t.file) moved.push_back(b);
      }
    }
    // The new entry cannot serve as a source for a later target, because the list of removed paths
    // was fixed before this loop.
    if (!moved.empty()) (*bases)[t.install_path] = std::move(moved);
  }
}

}  // namespace

bool PublishVersionDeltas(const VersionDeltaInput& in, PublishedVersion* v, std::string* report, std::string* error) {
  if (in.versions <= 0) return true;
  std::map<std::string, std::vector<DeltaBase>> bases;
  if (!ReadDeltaBases(in.tree, *in.history, in.versions, &bases, error)) return false;
  if (bases.empty()) return true;
  DeltaInput d;
  d.tree = in.tree;
  d.threshold = in.threshold;
  d.bases = &bases;
  d.extract = [&in](const DeltaBase& base, const std::string& path, std::string* e) {
    return ExtractSoleMember(Utf8Path(fs::u8path(in.tree) / fs::u8path(base.archive_path)), path, e);
  };
  const std::vector<DeltaTarget> targets = Targets(*in.plan, *v);
  // d.bases points to this same map, so the copies added here reach WriteDeltas; the call has to
  // come before it.
  AddMovedBases(*in.plan, targets, &bases);
  DeltaFigures figures;
  if (!WriteDeltas(d, targets, &v->deltas, &figures, error)) return false;
  *report += DeltaFiguresText(figures);
  return true;
}

}  // namespace patchset
