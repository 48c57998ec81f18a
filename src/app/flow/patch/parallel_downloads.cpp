#include "app/flow/patch/parallel_downloads.h"

#include <algorithm>
#include <map>

#include "app/flow/patch/download_attempts.h"
#include "app/flow/patch/patch_sequence.h"
#include "app/flow/run/run_context.h"
#include "patch/paths/patch_paths.h"

namespace flow {

// Paths compare without letter case, as the client's file system does.
std::vector<std::vector<std::size_t>> SharedFileOrder(const std::vector<DownloadItem>& items) {
  std::map<std::string, std::size_t> last_writer;
  std::vector<std::vector<std::size_t>> after(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::string folder = patchpath::ToLowerAnsi(items[i].folder);
    for (const std::string& file : {items[i].archive_name, items[i].file_name}) {
      std::string key = folder + patchpath::ToLowerAnsi(file);
      auto found = last_writer.find(key);
      if (found != last_writer.end() &&
          std::find(after[i].begin(), after[i].end(), found->second) == after[i].end())
        after[i].push_back(found->second);
      last_writer[key] = i;
    }
  }
  return after;
}

ParallelDownloads::ParallelDownloads(LauncherContext& ctx, const std::vector<DownloadItem>& items,
                                     const std::string& file_base, int slots)
    : ctx_(ctx), after_(SharedFileOrder(items)), slots_(std::max(1, slots)), order_(items.size()) {
  for (const DownloadItem& item : items) {
    std::string name = patchpath::ToLowerAnsi(item.archive_name);
    addresses_.push_back(ArchiveAddress(file_base, item.folder, name));
    names_.push_back(name);
  }
}

// The transfers run on the delivery room's slots, each holding its slot
// for every archive it takes (a bound file's wait for the chunk plan
// included: the plan finds the pool's other slots free).
int ParallelDownloads::Run() {
  const std::size_t transfers = std::min<std::size_t>(static_cast<std::size_t>(slots_), addresses_.size());
  ctx_.delivery.SetSlots(slots_);
  ctx_.delivery.ForEach(transfers, [this](std::size_t) { RunTransfers(); }, {});
  return order_.AnyFailed() || ctx_.StopRequested() ? 0 : 1;
}

bool ParallelDownloads::Stopped() const { return ctx_.StopRequested(); }

// Items are taken in list order, so every item before the earliest
// unfinished one is done or on a slot: the earliest always moves on, and
// no wait below (for a turn or a shared file) can close a circle.
void ParallelDownloads::RunTransfers() {
  for (;;) {
    ctx_.YieldStep();
    if (Stopped()) return;
    std::size_t index = next_item_.fetch_add(1);
    if (index >= addresses_.size() || order_.Abandoned(index)) return;
    if (!order_.WaitForAll(index, after_[index], [this] { return Stopped(); })) return;
    if (!RunItem(index)) return;
  }
}

bool ParallelDownloads::RunItem(std::size_t index) {
  TransferScope scope(order_, index);
  if (!DownloadWithAttempts(ctx_, addresses_[index], names_[index], index,
                            [this, index] { order_.Failed(index); }))
    return false;
  // Unpacked at once, silently: an archive that does not unpack is tried
  // again, and reported, by the extraction step in list order.
  ctx_.engine.ExtractDownloaded(index);
  order_.Finished(index);
  return true;
}

}  // namespace flow
