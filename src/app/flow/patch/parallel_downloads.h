// The download step with several archives in flight: each transfer runs
// on a slot of the delivery room (a thread and a connection), takes the next
// archive in list order, fetches it (three attempts) and unpacks it at
// once, so the link and the processor are busy together.
//
// The player sees what one transfer at a time would show: boxes come in
// list order (TransferOrder, MessageLane), the first archive that fails
// for good ends every later transfer at its next block before its box
// appears, and an archive that does not unpack is left to the extraction
// step, which reports it in its turn. A stop ends every transfer and keeps
// their ".tmp" files for the next run.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "app/flow/patch/transfer_order.h"
#include "app/flow/ports/patch_engine_port.h"

namespace flow {

class LauncherContext;

class ParallelDownloads {
 public:
  ParallelDownloads(LauncherContext& ctx, const std::vector<DownloadItem>& items, const std::string& file_base,
                    int slots);
  ParallelDownloads(const ParallelDownloads&) = delete;
  ParallelDownloads& operator=(const ParallelDownloads&) = delete;

  // 1 every archive fetched; 0 failed (message shown) or stopped.
  int Run();

 private:
  // One transfer's loop: the next archive in list order until none is left.
  void RunTransfers();
  bool RunItem(std::size_t index);
  bool Stopped() const;

  LauncherContext& ctx_;
  std::vector<std::string> addresses_;
  std::vector<std::string> names_;
  // Per item, the earlier items that write one of its files (the archive,
  // its transfer file or the file it holds): it starts after them, so no
  // two threads ever write one file and the last row's content wins.
  std::vector<std::vector<std::size_t>> after_;
  int slots_;
  TransferOrder order_;
  std::atomic<std::size_t> next_item_{0};
};

// The earlier items each item must wait for; exposed for its test.
std::vector<std::vector<std::size_t>> SharedFileOrder(const std::vector<DownloadItem>& items);

}  // namespace flow
