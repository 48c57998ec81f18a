#include "deltas/delta_budget.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "patch/chunk_format/chunk_index.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

bool ReadIndex(const std::string& tree, const manifest::ChunkBinding& b, chunks::ChunkIndex* out) {
  std::string bytes, why;
  return ReadPathFile(fs::u8path(tree) / "files" / fs::u8path(b.index_path), &bytes) &&
         chunks::ParseIndex(bytes, out, &why) == 1;
}

// The stored bytes of the target's chunks the base's copy lacks, and the
// target's index: an estimate of the chunk path from the base alone (the
// launcher also finds chunks in the client's other files).
std::uint64_t ChunkCost(const std::string& tree, const DeltaTarget& t, const DeltaBase& base) {
  chunks::ChunkIndex now, before;
  if (!t.chunks || !base.chunks || !ReadIndex(tree, *t.chunks, &now) || !ReadIndex(tree, *base.chunks, &before))
    return UINT64_MAX;
  std::set<crypto::Sha256Digest> held;
  for (const chunks::ChunkEntry& c : before.chunks) held.insert(c.sha256);
  std::uint64_t missing = t.chunks->index.size;
  for (const chunks::ChunkEntry& c : now.chunks) {
    if (!held.count(c.sha256)) missing += c.stored_length;
  }
  return missing;
}

}  // namespace

std::uint64_t DeltaBudget(const std::string& tree, const DeltaTarget& target, const DeltaBase& base) {
  const std::uint64_t cost = std::min(target.archive_size, ChunkCost(tree, target, base));
  return cost > 16 ? cost - cost / 16 - 1 : 1;
}

}  // namespace patchset
