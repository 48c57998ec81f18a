#include "patch/chunk_assembly/seed_scan.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>

namespace chunks {
namespace {

// What the scanning threads find, kept per local file so that it is
// recorded in the order of the files whichever thread found it. The scan
// is complete once the files scanned from the first one on, without a
// gap, hold every chunk sought: the same files a scan of one file after
// another would have read before it stopped, so the places recorded are
// the same too.
class Finds {
 public:
  Finds(std::size_t files, std::size_t sought) : per_file_(files), done_(files, false), sought_(sought) {}

  void Add(const crypto::Sha256Digest& digest, LocalChunk where) {
    std::lock_guard<std::mutex> lock(mutex_);
    per_file_[where.file].emplace_back(digest, where);
  }

  void FileDone(std::size_t file) {
    std::lock_guard<std::mutex> lock(mutex_);
    done_[file] = true;
    for (; prefix_ < done_.size() && done_[prefix_]; ++prefix_)
      for (const auto& found : per_file_[prefix_]) in_prefix_.insert(found.first);
    if (in_prefix_.size() == sought_) complete_ = true;
  }
  bool Complete() const { return complete_; }

  void RecordIn(ChunkLocator* locator) const {
    for (const auto& file : per_file_)
      for (const auto& [digest, where] : file) locator->Found(digest, where);
  }

 private:
  std::mutex mutex_;
  std::vector<std::vector<std::pair<crypto::Sha256Digest, LocalChunk>>> per_file_;
  std::vector<bool> done_;
  std::size_t prefix_ = 0;  // files 0 .. prefix_ - 1 are all scanned
  std::unordered_set<crypto::Sha256Digest, DigestHash> in_prefix_;
  std::size_t sought_;
  std::atomic<bool> complete_{false};
};

}  // namespace

int ScanSeeds(const ChunkerParams& params, const std::vector<std::string>& seeds, const StopCheck& stop,
              ChunkLocator* locator) {
  if (locator->SoughtCount() == 0 || seeds.empty()) return 1;
  const Chunker chunker(params);
  Finds finds(seeds.size(), locator->SoughtCount());
  const FoundSink sink = [&finds](const crypto::Sha256Digest& d, LocalChunk where) { finds.Add(d, where); };
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopped{false};
  auto scan = [&] {
    std::vector<unsigned char> buffer;  // one per thread for all its files
    for (std::size_t s; !finds.Complete() && !stopped && (s = next++) < seeds.size();) {
      // A seed that is missing or cannot be read only gives nothing; an
      // empty path is one the caller knows without reading it.
      if (!seeds[s].empty() && ScanLocalFile(chunker, seeds[s], static_cast<std::uint32_t>(s), stop, *locator, sink, buffer) ==
          ScanResult::kStopped)
        stopped = true;
      finds.FileDone(s);
    }
  };
  // The stop check is asked from both threads, as the parallel transfers ask it.
  std::thread other;
  if (seeds.size() > 1) other = std::thread(scan);
  scan();
  if (other.joinable()) other.join();
  if (stopped) return 0;
  finds.RecordIn(locator);
  return 1;
}

}  // namespace chunks
