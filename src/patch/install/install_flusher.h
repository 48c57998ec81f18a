// The files a patch installs are put on the disk behind the patch's other
// work: each is queued as soon as it is written (unpacked or built from
// chunks) and flushed on a thread of its own, so that by the time the
// installation renames them into the client most flushes are done. The
// installation waits for all of them before its first rename: a file
// renamed in before its data is on the disk may come back empty after a
// power cut, under a version file that says the client is current.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

class InstallFlusher {
 public:
  using Flush = std::function<bool(const std::string&)>;
  // `flush` puts one closed file on the disk (platform::FlushFileAt by default).
  explicit InstallFlusher(Flush flush = nullptr);
  ~InstallFlusher();
  InstallFlusher(const InstallFlusher&) = delete;
  InstallFlusher& operator=(const InstallFlusher&) = delete;

  // From any thread, once the file is written and closed.
  void Add(const std::string& path);
  // Waits until every file added so far is flushed. False when one could
  // not be; `failed` then names the first. The queue starts afresh.
  bool WaitAll(std::string* failed);
  // True when `path` was flushed since the last Forget (paths compare as
  // the client's names do: any case, either slash).
  bool WasFlushed(const std::string& path);
  // A new patch or repair: nothing counts as flushed.
  void Forget();

 private:
  void Work();

  Flush flush_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable idle_;
  std::deque<std::string> queue_;
  std::size_t busy_ = 0;
  bool quit_ = false;
  std::string first_failure_;
  std::unordered_set<std::string> flushed_;
  // Several flushes at once keep the disk's queue full: one at a time, each
  // file's flush waits for the device's own cache flush before the next
  // begins. Started by the first Add.
  static constexpr std::size_t kThreads = 4;
  std::vector<std::thread> threads_;
};
