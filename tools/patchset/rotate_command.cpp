/*
 * Moves a tree from its newest root to the next one. Rotate reads the chain of roots, checks that
 * the given file follows its last, and plans the record under the new root before touching the
 * tree. It then writes the root file first and the planned files after it, since the record names
 * that root. A failure between those two writes leaves the new root in place, and the error then
 * tells how to finish.
 */
#include "rotate_command.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "command_args.h"
#include "command_run.h"
#include "record_plan.h"
#include "tree_root.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

bool ReadOptions(int argc, char** argv, RotateOptions* o, std::string* error) {
  CommandArgs args;
  if (!args.Read(argc, argv, 2,
                 {"--tree", "--root", "--release-key", "--timestamp-key", "--expires-days", "--mirror"}, error))
    return false;
  o->tree = args.One("--tree");
  o->root_file = args.One("--root");
  o->release_keys = args.All("--release-key");
  o->timestamp_keys = args.All("--timestamp-key");
  long long days = o->terms.expires_days;
  if (!args.Require("rotate", {"--tree", "--root", "--timestamp-key"}, error) ||
      !args.Number("--expires-days", 1, 366, &days, error))
    return false;
  o->terms.expires_days = static_cast<int>(days);
  // Left unset without the option, so that NextRecord carries over the mirrors of the record being
  // replaced.
  if (args.Has("--mirror")) o->terms.mirrors = args.All("--mirror");
  o->terms.now = static_cast<std::int64_t>(std::time(nullptr));
  return true;
}

// The root file as the holders signed it, counting as the step after the
// tree's newest root.
bool ReadNextRoot(const RotateOptions& o, const trust::Root& current, std::string* text, trust::Root* next,
                  std::string* error) {
  std::string why;
  if (!ReadPathFile(fs::u8path(o.root_file), text)) {
    *error = "cannot read " + o.root_file;
    return false;
  }
  // StepRoot gets the full text with its signature lines, not just the body, because the
  // signatures decide whether the root may follow `current`.
  if (trust::StepRoot(current, *text, next, &why)) return true;
  *error = o.root_file + " does not follow root " + std::to_string(current.version) + ", the tree's newest root (" +
           why + ")";
  return false;
}

std::string Report(const trust::Record& record, bool new_index) {
  return "root " + std::to_string(record.root) + " in place: " + RootPath(record.root) + ", then " +
         IndexPath(record.index.sha256) + (new_index ? " (new)" : " (kept)") + ", then lists/latest (sequence " +
         std::to_string(record.sequence) + ", newest " + std::to_string(record.newest) + ")\n";
}

}  // namespace

int Rotate(const RotateOptions& o, std::string* report, std::string* error) {
  std::vector<trust::Root> chain;
  trust::Root next;
  std::string root_text;
  if (!ReadTreeRoots(o.tree, o.built_in, &chain, error) || !ReadNextRoot(o, chain.back(), &root_text, &next, error))
    return 0;
  const trust::Root current = chain.back();
  RecordPlanInput in;
  in.tree = o.tree;
  // The whole chain goes in, the current root included, as that one becomes an earlier root once
  // `next` is in place.
  in.earlier = chain;
  in.root = &next;
  in.built_in = &o.built_in;
  in.root_label = "root " + std::to_string(next.version) + ", the new root";
  in.timestamp_keys = o.timestamp_keys;
  in.timestamp_option = "--timestamp-key";
  in.release_keys = o.release_keys;
  in.terms = o.terms;
  // Worked out from the two roots, overriding whatever the options held. With it set, NextSequence
  // may restart an exhausted sequence at 1; with unchanged timestamp keys it must refuse instead.
  in.terms.new_timestamp_keys = trust::RoleDigest(next.timestamp) != trust::RoleDigest(current.timestamp);
  RecordPlan plan;
  // The last point at which a refusal leaves the tree unchanged.
  if (!PlanRecord(in, &plan, error)) return 0;
  if (!WriteTreeFile(fs::u8path(o.tree) / RootPath(next.version), root_text, error)) return 0;
  // Kept in a variable because both the failure message and the report need it: a planned new
  // index also calls for the release keys when finishing with refresh.
  const bool new_index = !plan.index.release.empty();
  // Refresh is the way on from here, not a second rotate: the tree's newest root is now `next`,
  // and the same file cannot follow itself.
  if (!WritePlannedRecord(o.tree, &plan, error)) {
    *error += "; " + RootPath(next.version) + " is in place: finish with refresh --sign-key and the new " +
              "timestamp keys" + (new_index ? " and --release-key and the new release keys" : "");
    return 0;
  }
  *report = Report(plan.record, new_index);
  return 1;
}

int RotateCommand(int argc, char** argv) { return RunCommand<RotateOptions>(argc, argv, ReadOptions, Rotate); }

}  // namespace patchset
