#include "check_command.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstring>

#include "check/local_source.h"
#include "check/mirror_source.h"
#include "check/record_check.h"
#include "check/tree_check.h"
#include "command_args.h"
#include "usage_error.h"
#include "record_writer.h"
#include "tree_root.h"
#include "unfinished_publication.h"

namespace patchset {
namespace {

using check::Findings;

std::string Trimmed(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

bool ReadOptions(int argc, char** argv, CheckOptions* o, std::string* error) {
  std::vector<char*> rest(argv, argv + argc);
  auto deep = std::find_if(rest.begin() + 2, rest.end(), [](char* a) { return std::strcmp(a, "--deep") == 0; });
  if (deep != rest.end()) {
    o->deep = true;
    rest.erase(deep);
  }
  CommandArgs args;
  if (!args.Read(static_cast<int>(rest.size()), rest.data(), 2, {"--tree", "--mirror"}, error)) return false;
  o->tree = args.One("--tree");
  for (const std::string& m : args.All("--mirror")) o->mirrors.push_back(Trimmed(m));
  o->now = static_cast<std::int64_t>(std::time(nullptr));
  if (!o->tree.empty()) return true;
  *error = "check needs --tree ROOT";
  return false;
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A mirror serves the launchers the record it holds: one that differs from
// the tree's is behind (or was uploaded to before the files it names).
void CompareRecord(Findings& mirror, const std::string& tree_record) {
  std::string text, why;
  if (mirror.source().Read("lists/latest", trust::kRecordLimit, &text, &why) == check::Got::kOk &&
      text != tree_record)
    mirror.Problem("lists/latest", "differs from the tree's lists/latest (the mirror is behind or ahead of the tree)");
}

// What the checks of the tree and the mirrors found together.
struct Tally {
  std::string lines;    // every problem, a line each
  std::size_t problems = 0, files = 0;
  std::string checked;  // "tree T, mirror M (sizes)"

  void Take(const Findings& f, const std::string& what) {
    for (const std::string& p : f.problems()) lines += p + "\n";
    problems += f.problems().size();
    files += f.files();
    checked += (checked.empty() ? "" : ", ") + what;
  }
};

struct MirrorPlan {
  std::vector<std::string> check;      // --mirror, then the record's others
  std::vector<std::string> unchecked;  // the record's, when no --mirror was given
};

// The record's mirrors are checked beside any --mirror given; without one,
// only the tree is, and the summary names the record's mirrors left out.
MirrorPlan PlanMirrors(const CheckOptions& o, const std::optional<trust::Record>& record) {
  MirrorPlan plan;
  plan.check = o.mirrors;
  for (const std::string& m : record ? record->mirrors : std::vector<std::string>{}) {
    if (std::find(plan.check.begin(), plan.check.end(), Trimmed(m)) != plan.check.end()) continue;
    (o.mirrors.empty() ? plan.unchecked : plan.check).push_back(Trimmed(m));
  }
  return plan;
}

std::string Summary(const Tally& t, const std::optional<trust::Record>& record, const std::string& note,
                    const std::vector<std::string>& unchecked) {
  std::string s = "check: " + (t.problems ? Plural(t.problems, "problem", "problems") : std::string("no problems")) +
                  " in " + Plural(t.files, "file", "files") + " (" + t.checked + ")";
  if (record)
    s += "; lists/latest: newest " + std::to_string(record->newest) + ", sequence " +
         std::to_string(record->sequence) + ", root " + std::to_string(record->root) + ", expires " +
         check::UtcText(record->expires);
  if (!note.empty()) s += "; " + note;
  if (!unchecked.empty()) {
    s += "; mirrors of the record not checked (give --mirror):";
    for (const std::string& m : unchecked) s += " " + m;
  }
  return s + "\n";
}

}  // namespace

bool RunCheck(const CheckOptions& o, std::string* out) {
  check::LocalSource tree(o.tree);
  check::TreeCheck c;
  c.built_in = o.built_in;
  c.now = o.now;
  std::string record_text, why;
  const bool has_record = tree.Read("lists/latest", trust::kRecordLimit, &record_text, &why) != check::Got::kMissing;
  // Launchers built without a key read no record and no manifest, and
  // those built with one refuse a tree without a record.
  const bool keyless = o.built_in.release.keys.empty() && o.built_in.timestamp.keys.empty();
  c.signed_tree = has_record && !keyless;
  Findings local(tree);
  // Only the check before upload: the record's own gate runs while the
  // note is still there.
  UnfinishedPublication unfinished;
  if (!ReadUnfinished(o.tree, &unfinished, &why)) local.Problem(kUnfinishedFolder, why);
  if (unfinished.present)
    local.Problem(kUnfinishedFolder, "an earlier run stopped before it finished publishing version " +
                                         std::to_string(unfinished.version) + ": run it again to complete it");
  if (!c.signed_tree && !TreeVersions(o.tree, &c.versions, &why))
    local.Problem("lists", "holds neither lists/latest nor a version list: the tree publishes nothing");
  else if (!has_record && !keyless)
    local.Problem("lists/latest", "missing: launchers of this deployment hold its signing key and refuse a tree "
                                  "without a signed record");
  const bool published = c.signed_tree || !c.versions.empty();
  const std::optional<trust::Record> record = published ? check::CheckTree(local, c) : std::nullopt;
  const MirrorPlan mirrors = PlanMirrors(o, record);
  Tally tally;
  tally.Take(local, "tree " + o.tree);
  for (const std::string& base : published ? mirrors.check : std::vector<std::string>{}) {
    check::MirrorSource source(base, o.deep);
    Findings mirror(source);
    check::CheckTree(mirror, c);
    if (c.signed_tree) CompareRecord(mirror, record_text);
    tally.Take(mirror, "mirror " + base + (o.deep ? " (sizes and SHA-256)" : " (sizes)"));
  }
  const char* note = keyless ? "deploy/deployment.ini has no signing key: launchers check the lists' digests alone"
                     : !c.signed_tree && published ? "unsigned tree" : "";
  *out = tally.lines + Summary(tally, record, note, mirrors.unchecked);
  return tally.problems == 0;
}

int CheckCommand(int argc, char** argv) {
  CheckOptions o;
  std::string error, report;
  if (!ReadOptions(argc, argv, &o, &error)) return toolargs::UsageError("tolmark-patchset", error, 2);
  if (!DeploymentRoot(&o.built_in, &error)) {
    std::fprintf(stderr, "tolmark-patchset: %s\n", error.c_str());
    return 1;
  }
  const bool clean = RunCheck(o, &report);
  std::fputs(report.c_str(), stdout);
  return clean ? 0 : 1;
}

}  // namespace patchset
