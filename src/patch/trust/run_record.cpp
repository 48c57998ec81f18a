/*
 * Holds the run's version record and root of trust for the whole process, each empty until it is
 * set. One mutex guards both, and the getters copy the value out under the lock, so a later change
 * cannot reach a caller's copy.
 */
#include "patch/trust/run_record.h"

#include <mutex>
#include <optional>

namespace trust {
namespace {

std::mutex g_mutex;
std::optional<Record> g_record;

}  // namespace

void SetRunRecord(const Record& r) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_record = r;
}

void ClearRunRecord() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_record.reset();
}

bool RunRecord(Record* out) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_record) return false;
  *out = *g_record;
  return true;
}

}  // namespace trust

namespace trust {
namespace {
// Guarded by g_mutex like the record, but ClearRunRecord leaves it set.
std::optional<Root> g_root;
}

void SetRunRoot(const Root& r) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_root = r;
}

bool RunRoot(Root* out) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_root) return false;
  *out = *g_root;
  return true;
}

}  // namespace trust
