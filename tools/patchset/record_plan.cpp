/*
 * Works out a tree's next record and its index in one step and writes them in another, so a
 * failure while planning leaves the tree untouched. The plan carries the timestamp keys and the
 * built-in root along, because writing the record needs both.
 */
#include "record_plan.h"

#include "key_roles.h"
#include "old_record.h"

namespace patchset {

bool PlanRecord(const RecordPlanInput& in, RecordPlan* out, std::string* error) {
  const trust::Root& root = *in.root;
  RecordPlan plan;
  std::vector<crypto::SecretSeed> release;
  std::vector<std::int32_t> versions;
  OldRecord old;
  const RoleCheck timestamp{&root.timestamp, "timestamp", in.root_label, in.timestamp_option,
                            &root.release,   "release",   in.earlier};
  const RoleCheck release_check{&root.release, "release", in.root_label, "--release-key",
                                &root.timestamp, "timestamp", in.earlier};
  // Each step uses what the earlier ones read, and the first failure stops the chain with its own
  // error. The old record and the version list feed both the next record and the choice of index.
  if (!ReadRoleKeys(in.timestamp_keys, timestamp, false, &plan.timestamp, error) ||
      !ReadRoleKeys(in.release_keys, release_check, true, &release, error) ||
      !TreeVersions(in.tree, &versions, error) || !ReadOldRecord(in.tree, &old, error) ||
      !NextRecord(old, versions, root.version, in.terms, &plan.record, error) ||
      !ChooseIndex(in.tree, old, versions, root, std::move(release), &plan.index, error))
    return false;
  plan.built_in = *in.built_in;
  *out = std::move(plan);
  return true;
}

// The index goes first because PutIndex fills in record.index, which the record must hold before
// it is written. If that fails, no record is written.
bool WritePlannedRecord(const std::string& tree, RecordPlan* plan, std::string* error) {
  return PutIndex(tree, plan->index, &plan->record.index, error) &&
         WriteRecord(tree, plan->record, plan->timestamp, plan->built_in, error);
}

}  // namespace patchset
