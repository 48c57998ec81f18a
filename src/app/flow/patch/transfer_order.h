// The order in which parallel transfers may speak. One transfer at a time
// shows the boxes of archive 0, then those of archive 1, and stops at the
// first archive that fails for good; several at once must show exactly
// that. So a box of archive k waits until every archive before k has been
// fetched, and is dropped when one of them failed for good; a failure for
// good ends every later transfer at its next block.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

namespace flow {

class WorkerGate;

class TransferOrder {
 public:
  explicit TransferOrder(std::size_t count) : finished_(count, false), attempts_(count, 0) {}
  TransferOrder(const TransferOrder&) = delete;
  TransferOrder& operator=(const TransferOrder&) = delete;

  // Archive `index` fetched (its unpacking is the extraction step's to report).
  void Finished(std::size_t index);
  // Archive `index` failed for good; later transfers end at their next block.
  void Failed(std::size_t index);
  // True when an archive before `index` failed for good: a transfer of
  // `index` ends, and nothing of it is shown.
  bool Abandoned(std::size_t index);
  bool AnyFailed();

  // An attempt of archive `index` begins (false, and nothing begins, when it
  // is abandoned) and ends. Both are taken under the lock that Failed takes,
  // so an attempt either began before a failure or never begins.
  bool BeginAttempt(std::size_t index);
  void EndAttempt(std::size_t index);
  // After archive `index` failed for good: waits until every attempt of a
  // later archive has ended (each at its next block), so that the failure's
  // box comes when nothing else moves. False on `stopped`.
  bool WaitForLaterAttempts(std::size_t index, const std::function<bool()>& stopped);

  // Waits until every archive before `index` has finished: true when its
  // box may be shown, false when one of them failed for good or `stopped`.
  bool WaitForTurn(std::size_t index, const std::function<bool()>& stopped);
  // Waits until each of `before` (archives before `index` that write one
  // of its files) has finished: false when `index` is abandoned or `stopped`.
  bool WaitForAll(std::size_t index, const std::vector<std::size_t>& before, const std::function<bool()>& stopped);

 private:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  template <typename Ready>
  bool WaitUntil(Ready ready, std::size_t index, const std::function<bool()>& stopped);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<bool> finished_;
  std::vector<int> attempts_;  // attempts running, per archive
  std::size_t first_unfinished_ = 0;
  std::size_t first_failed_ = kNone;
};

// Names the archive the calling thread works on, for as long as it lives:
// the box path and the stop checks of the engine ask it.
class TransferScope {
 public:
  TransferScope(TransferOrder& order, std::size_t index);
  ~TransferScope();
  TransferScope(const TransferScope&) = delete;
  TransferScope& operator=(const TransferScope&) = delete;

  // The calling thread's scope, or nullptr outside parallel transfers.
  static TransferScope* Current();
  TransferOrder& order() { return order_; }
  std::size_t index() const { return index_; }

  // A box of this transfer has closed, but what it said (a failure for
  // good, or a failure to try again) is known only when the attempt
  // returns: the other transfers stay held until ReleaseBoxHolds, so that
  // none starts or finishes an archive in between.
  void KeepBoxHold(WorkerGate& gate);
  void ReleaseBoxHolds();

 private:
  TransferOrder& order_;
  std::size_t index_;
  TransferScope* outer_;
  WorkerGate* gate_ = nullptr;
  int box_holds_ = 0;
};

// True when the calling thread's transfer has been ended by an earlier
// archive's failure (false outside parallel transfers).
bool CurrentTransferAbandoned();
// Ends the holds of the calling thread's transfer (nothing outside one).
void ReleaseTransferBoxHolds();

// One attempt of the calling thread's transfer, for as long as it lives;
// outside parallel transfers it always begins.
class TransferAttempt {
 public:
  TransferAttempt();
  ~TransferAttempt();
  TransferAttempt(const TransferAttempt&) = delete;
  TransferAttempt& operator=(const TransferAttempt&) = delete;
  bool began() const { return began_; }

 private:
  TransferScope* scope_;
  bool began_;
};

// After the calling thread's transfer failed for good (nothing outside one).
void WaitForLaterAttempts(const std::function<bool()>& stopped);

}  // namespace flow
