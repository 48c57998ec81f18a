/*
 * Signs the tree's record again under the root the tree already stands at. ReadOptions fills the
 * options from the command line, and Refresh reads the tree's chain of roots, splits it into the
 * newest and the earlier ones, and passes both to PlanRecord. WritePlannedRecord runs only if the
 * plan succeeds.
 */
#include "refresh_command.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "command_args.h"
#include "command_run.h"
#include "record_plan.h"
#include "tree_root.h"

namespace patchset {
namespace {

bool ReadOptions(int argc, char** argv, RefreshOptions* o, std::string* error) {
  CommandArgs args;
  if (!args.Read(argc, argv, 2, {"--tree", "--sign-key", "--release-key", "--expires-days", "--mirror"}, error))
    return false;
  o->tree = args.One("--tree");
  o->timestamp_keys = args.All("--sign-key");
  o->release_keys = args.All("--release-key");
  long long days = o->terms.expires_days;
  if (!args.Require("refresh", {"--tree", "--sign-key"}, error) ||
      !args.Number("--expires-days", 1, 366, &days, error))
    return false;
  o->terms.expires_days = static_cast<int>(days);
  // Set only when the option is present: an empty list here would drop the old record's mirrors
  // instead of keeping them.
  if (args.Has("--mirror")) o->terms.mirrors = args.All("--mirror");
  o->terms.now = static_cast<std::int64_t>(std::time(nullptr));
  return true;
}

}  // namespace

int Refresh(const RefreshOptions& o, std::string* report, std::string* error) {
  std::vector<trust::Root> chain;
  if (!ReadTreeRoots(o.tree, o.built_in, &chain, error)) return 0;
  // A copy, because pop_back on the next line destroys the element and `in.root` needs a root that
  // lives until the plan is made.
  const trust::Root root = chain.back();
  chain.pop_back();
  RecordPlanInput in;
  in.tree = o.tree;
  in.earlier = std::move(chain);
  in.root = &root;
  in.built_in = &o.built_in;
  in.root_label = NewestRootLabel(root);
  in.timestamp_keys = o.timestamp_keys;
  in.timestamp_option = "--sign-key";
  in.release_keys = o.release_keys;
  in.terms = o.terms;
  RecordPlan plan;
  if (!PlanRecord(in, &plan, error) || !WritePlannedRecord(o.tree, &plan, error)) return 0;
  *report = RecordReport(plan.record, !plan.index.release.empty());
  return 1;
}

int RefreshCommand(int argc, char** argv) { return RunCommand<RefreshOptions>(argc, argv, ReadOptions, Refresh); }

}  // namespace patchset
