/*
 * Each signed step needs the one before it: the chain judges the record, the record names the
 * index, and the index lists the manifests. An unsigned tree goes to CheckUnsignedTree instead.
 */
#include "tree_check.h"

#include "index_check.h"
#include "manifest_check.h"
#include "record_check.h"
#include "root_check.h"
#include "unsigned_check.h"

namespace patchset::check {

std::optional<trust::Record> CheckTree(Findings& f, const TreeCheck& c) {
  if (!c.signed_tree) {
    CheckUnsignedTree(f, c.versions);
    return std::nullopt;
  }
  const trust::RootChain chain = CheckRootChain(f, c.built_in);
  std::optional<trust::Record> record = CheckRecordFile(f, chain, c.now);
  if (!record) return std::nullopt;
  const std::optional<trust::VersionIndex> index = CheckIndexFile(f, *record, chain.Top());
  // The record itself was read, so the caller still gets it when the index was not.
  if (!index) return record;
  const std::string index_path = "lists/" + trust::IndexName(record->index.sha256);
  for (const auto& [version, digest] : index->manifests)
    CheckVersion(f, version, digest, index_path, version == record->newest);
  return record;
}

}  // namespace patchset::check
