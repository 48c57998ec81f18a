#include "app/flow/patch/transfer_order.h"

#include <chrono>

#include "app/flow/run/worker_gate.h"

namespace flow {

void TransferOrder::Finished(std::size_t index) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index >= finished_.size()) return;
    finished_[index] = true;
    while (first_unfinished_ < finished_.size() && finished_[first_unfinished_]) ++first_unfinished_;
  }
  changed_.notify_all();
}

void TransferOrder::Failed(std::size_t index) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < first_failed_) first_failed_ = index;
  }
  changed_.notify_all();
}

bool TransferOrder::Abandoned(std::size_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  return first_failed_ < index;
}

bool TransferOrder::BeginAttempt(std::size_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (first_failed_ < index || index >= attempts_.size()) return false;
  ++attempts_[index];
  return true;
}

void TransferOrder::EndAttempt(std::size_t index) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < attempts_.size() && attempts_[index] > 0) --attempts_[index];
  }
  changed_.notify_all();
}

// The wait is given up only for an earlier archive's failure: archive
// `index`'s own failure, which this wait follows, must not end it, or its
// box would come while later attempts still run.
bool TransferOrder::WaitForLaterAttempts(std::size_t index, const std::function<bool()>& stopped) {
  return WaitUntil(
      [&] {
        for (std::size_t i = index + 1; i < attempts_.size(); ++i)
          if (attempts_[i] > 0) return false;
        return true;
      },
      index, stopped);
}

bool TransferOrder::AnyFailed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return first_failed_ != kNone;
}

// The wait wakes on every change and, a few times a second, to look at
// `stopped`, which is set from outside (the exit question's Yes, a close).
template <typename Ready>
bool TransferOrder::WaitUntil(Ready ready, std::size_t index, const std::function<bool()>& stopped) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (first_failed_ < index) return false;
    if (ready()) return true;
    if (stopped && stopped()) return false;
    changed_.wait_for(lock, std::chrono::milliseconds(20));
  }
}

bool TransferOrder::WaitForTurn(std::size_t index, const std::function<bool()>& stopped) {
  return WaitUntil([&] { return first_unfinished_ >= index; }, index, stopped);
}

bool TransferOrder::WaitForAll(std::size_t index, const std::vector<std::size_t>& before,
                              const std::function<bool()>& stopped) {
  return WaitUntil(
      [&] {
        for (std::size_t i : before)
          if (i < finished_.size() && !finished_[i]) return false;
        return true;
      },
      index, stopped);
}

namespace {
thread_local TransferScope* g_current = nullptr;
}

TransferScope::TransferScope(TransferOrder& order, std::size_t index)
    : order_(order), index_(index), outer_(g_current) {
  g_current = this;
}

TransferScope::~TransferScope() {
  ReleaseBoxHolds();
  g_current = outer_;
}

void TransferScope::KeepBoxHold(WorkerGate& gate) {
  gate_ = &gate;
  ++box_holds_;
}

void TransferScope::ReleaseBoxHolds() {
  for (; box_holds_ > 0; --box_holds_) gate_->ReleaseForBox();
}

TransferScope* TransferScope::Current() { return g_current; }

TransferAttempt::TransferAttempt()
    : scope_(TransferScope::Current()), began_(!scope_ || scope_->order().BeginAttempt(scope_->index())) {}

TransferAttempt::~TransferAttempt() {
  if (scope_ && began_) scope_->order().EndAttempt(scope_->index());
}

void WaitForLaterAttempts(const std::function<bool()>& stopped) {
  if (TransferScope* scope = TransferScope::Current()) scope->order().WaitForLaterAttempts(scope->index(), stopped);
}

void ReleaseTransferBoxHolds() {
  if (TransferScope* scope = TransferScope::Current()) scope->ReleaseBoxHolds();
}

bool CurrentTransferAbandoned() {
  TransferScope* scope = TransferScope::Current();
  return scope && scope->order().Abandoned(scope->index());
}

}  // namespace flow
