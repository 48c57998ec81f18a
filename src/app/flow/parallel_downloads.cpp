/*
 * Spreads a list of archives over several threads, each fetching and unpacking one job at a time.
 * The constructor groups items into jobs, and the slots claim them through one shared atomic
 * counter. A failure raises a flag in the context, which each slot reads before claiming another
 * job and Run turns into its result after the join.
 */
#include "app/flow/parallel_downloads.h"

#include <algorithm>
#include <map>
#include <thread>

#include "app/flow/download_attempts.h"
#include "app/flow/launcher_context.h"
#include "app/flow/patch_sequence.h"
#include "patch/patch_paths.h"

namespace flow {

ParallelDownloads::ParallelDownloads(LauncherContext& ctx, const std::vector<DownloadItem>& items,
                                     const std::string& file_base, int slots)
    : ctx_(ctx), slots_(std::max(1, slots)) {
  std::map<std::string, std::size_t> job_of_archive;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::string name = patchpath::ToLowerAnsi(items[i].archive_name);
    addresses_.push_back(ArchiveAddress(file_base, items[i].folder, name));
    names_.push_back(name);
    std::string key = patchpath::ToLowerAnsi(items[i].folder) + name;
    // emplace leaves an existing key alone, so items A, B, a in one folder give jobs {0, 2} and
    // {1}.
    auto found = job_of_archive.emplace(key, jobs_.size());
    if (found.second) jobs_.emplace_back();
    jobs_[found.first->second].push_back(i);
  }
}

int ParallelDownloads::Run() {
  ctx_.flags.transfers_abandoned.store(false);
  // The calling thread serves as slot 0: 4 slots and 2 jobs start one helper, and no jobs give -1,
  // which starts none.
  int helpers = std::min<int>(slots_, static_cast<int>(jobs_.size())) - 1;
  std::vector<std::thread> threads;
  for (int slot = 1; slot <= helpers; ++slot) threads.emplace_back([this, slot] { RunSlot(slot); });
  RunSlot(0);
  for (std::thread& t : threads) t.join();
  // Read only after every join, and cleared so the flag does not outlast this run.
  bool failed = ctx_.flags.transfers_abandoned.exchange(false);
  return failed || ctx_.StopRequested() ? 0 : 1;
}

void ParallelDownloads::RunSlot(int slot) {
  for (;;) {
    ctx_.YieldStep();
    if (ctx_.StopRequested() || ctx_.flags.transfers_abandoned.load()) return;
    std::size_t job = next_job_.fetch_add(1);
    if (job >= jobs_.size() || !RunJob(slot, jobs_[job])) return;
  }
}

bool ParallelDownloads::RunJob(int slot, const std::vector<std::size_t>& job) {
  for (std::size_t index : job) {
    // exchange returns the old value, so only the first caller across all slots gets true.
    auto may_report = [this] { return !reported_.exchange(true); };
    if (!DownloadWithAttempts(ctx_, slot, addresses_[index], names_[index], index, may_report) ||
        !ctx_.engine.ExtractDownloaded(index)) {
      GiveUp();
      return false;
    }
  }
  return true;
}

// A stop is the user's; anything else failed for good and ends the others.
void ParallelDownloads::GiveUp() {
  if (!ctx_.StopRequested()) ctx_.flags.transfers_abandoned.store(true);
}

}  // namespace flow
