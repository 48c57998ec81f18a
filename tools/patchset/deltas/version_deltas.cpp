#include "deltas/version_deltas.h"

#include <filesystem>

#include "deltas/archive_member.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

std::vector<DeltaTarget> Targets(const VersionPlan& plan, const PublishedVersion& v) {
  std::vector<DeltaTarget> targets;
  for (std::size_t i = 0; i < v.rows.size() && i < plan.rows.size(); ++i) {
    const PublishedRow& row = v.rows[i];
    const ClientFile* file = plan.rows[i].file;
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
  DeltaFigures figures;
  if (!WriteDeltas(d, Targets(*in.plan, *v), &v->deltas, &figures, error)) return false;
  *report += DeltaFiguresText(figures);
  return true;
}

}  // namespace patchset
