// The download step with several archives in flight: each transfer slot
// runs on a thread of its own with its own connection, takes the next
// archive in list order, fetches it (three attempts) and unpacks it at
// once, so the link and the processor are busy together. The first failure
// shows its message and ends the other transfers at their next block; a
// stop ends them all and keeps their ".tmp" files for the next run.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "app/flow/patch_engine_port.h"

namespace flow {

class LauncherContext;

class ParallelDownloads {
 public:
  ParallelDownloads(LauncherContext& ctx, const std::vector<DownloadItem>& items, const std::string& file_base,
                    int slots);
  ParallelDownloads(const ParallelDownloads&) = delete;
  ParallelDownloads& operator=(const ParallelDownloads&) = delete;

  // 1 every archive fetched and unpacked; 0 failed (message shown) or stopped.
  int Run();

 private:
  void RunSlot(int slot);
  bool RunJob(int slot, const std::vector<std::size_t>& job);
  void GiveUp();

  LauncherContext& ctx_;
  std::vector<std::string> addresses_;
  std::vector<std::string> names_;
  // Items that share one archive file go to one slot, one after another,
  // so that no two threads ever write the same transfer file.
  std::vector<std::vector<std::size_t>> jobs_;
  int slots_;
  std::atomic<std::size_t> next_job_{0};
  std::atomic<bool> reported_{false};
};

}  // namespace flow
