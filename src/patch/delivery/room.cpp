/*
 * Lends transfer slots to threads and fetches small files over them, one mirror after another. A
 * lease claims a slot under the pool's mutex and notes it in a thread-local record, so a nested
 * lease on that thread shares the slot, whose transport is then used without the lock. FetchSmall
 * turns an address into candidates, FetchFirst leases a slot and walks them, and FetchOne makes
 * one request and reads its body. The outcome of a try decides whether the connection is closed or
 * dropped and whether the mirror is charged.
 */
#include "patch/delivery/room.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "patch/delivery/paced_transport.h"

namespace delivery {
namespace {

// The lease the calling thread holds, per room.
struct Held {
  const Room* room = nullptr;
  int index = -1;
};
thread_local Held t_held;

}  // namespace

bool RequestUrl(const std::string& address, std::string* url) {
  *url = address;
  if (platform::IsValidHttpAddress(*url)) return true;
  *url = "http://" + address;
  return platform::IsValidHttpAddress(*url);
}

void Room::SetOptions(const platform::HttpOptions& options) {
  std::lock_guard<std::mutex> lock(pool_mutex_);
  options_ = options;
  // Only idle slots lose their transport, to be rebuilt with the new options at next use; a busy
  // one may be in the middle of a transfer on its thread, so it keeps the old options.
  for (Slot& s : pool_)
    if (!s.busy) s.transport.reset();
}

void Room::SetSlots(int slots) { slots_ = std::clamp(slots, 1, kMaxSlots); }

int Room::Acquire(int below) {
  std::unique_lock<std::mutex> lock(pool_mutex_);
  for (;;) {
    for (int i = 0; i < below; ++i) {
      if (pool_[i].busy) continue;
      pool_[i].busy = true;
      return i;
    }
    pool_freed_.wait(lock);
  }
}

void Room::Release(int index) {
  {
    std::lock_guard<std::mutex> lock(pool_mutex_);
    pool_[index].busy = false;
  }
  pool_freed_.notify_one();
}

// A nested lease takes over the index the thread already holds and ignores `transfer`. Waiting for
// a second slot instead could block for good once every thread held one and wanted another.
Room::Lease::Lease(Room& room, bool transfer) : room_(room), outer_(t_held.room != &room) {
  index_ = outer_ ? room.Acquire(transfer ? kMaxSlots : kPoolSlots) : t_held.index;
  if (outer_) t_held = {&room, index_};
}

Room::Lease::~Lease() {
  if (!outer_) return;
  // Cleared before the slot goes back, so this thread no longer claims a slot that another may
  // take at once.
  t_held = {};
  room_.Release(index_);
}

platform::HttpTransport& Room::Lease::transport() { return room_.TransportOf(index_); }
char* Room::Lease::buffer() { return room_.BufferOf(index_); }

int Room::HeldSlot(int fallback) const {
  if (t_held.room == this) return t_held.index;
  return std::clamp(fallback, 0, kPoolSlots - 1);
}

// Made at first use, by the thread that holds the slot.
platform::HttpTransport& Room::TransportOf(int slot) {
  Slot& s = pool_[std::clamp(slot, 0, kPoolSlots - 1)];
  if (!s.transport) s.transport = std::make_unique<PacedTransport>(platform::CreateHttpTransport(options_), pace_);
  return *s.transport;
}

char* Room::BufferOf(int slot) {
  Slot& s = pool_[std::clamp(slot, 0, kPoolSlots - 1)];
  if (s.buffer.empty()) s.buffer.resize(kBufferSize);
  return s.buffer.data();
}

// The calling thread is one of the workers: with 4 slots and 2 jobs, one extra thread starts. A
// count of 0 starts none and takes no lease. `job` and `stop` are called from several threads at
// once.
std::size_t Room::ForEach(std::size_t count, const std::function<void(std::size_t)>& job, const StopCheck& stop) {
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    Lease lease(*this);
    for (std::size_t k; !(stop && stop()) && (k = next.fetch_add(1)) < count;) job(k);
  };
  const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(slots_), count);
  std::vector<std::thread> threads;
  for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(run);
  if (workers > 0) run();
  for (std::thread& t : threads) t.join();
  // Each worker that runs out of jobs has stepped the counter once past the end: 10 jobs on 4
  // workers leave it at 14, and 10 is returned.
  return std::min(next.load(), count);
}

Failure Room::FetchOne(platform::HttpTransport& t, const std::string& address, std::size_t ceiling,
                       const StopCheck& stop, const Sink& sink, std::string* body) {
  body->clear();
  std::size_t received = 0;
  std::string url;
  if (!RequestUrl(address, &url)) return Failure::kNoSession;
  t.Close();
  t.LimitBody(static_cast<std::int64_t>(ceiling));
  switch (t.Open(url)) {
    case platform::HttpTransport::OpenResult::kOk: break;
    case platform::HttpTransport::OpenResult::kSessionFailed: return Failure::kNoSession;
    default: return Failure::kNoRequest;
  }
  if (t.Status() < 200 || t.Status() >= 300) return Failure::kErrorPage;
  const std::int64_t length = t.ContentLength();
  if (length > static_cast<std::int64_t>(ceiling)) return Failure::kTooLarge;
  // Sent only after the status and declared length have passed, so a mirror turned down earlier
  // never makes the sink start over.
  if (sink && !sink(nullptr, 0)) return Failure::kUnwritable;
  std::vector<char> block(64 * 1024);
  for (;;) {
    std::uint32_t available = 0, got = 0;
    if (!t.QueryAvailable(&available)) return received > ceiling ? Failure::kTooLarge : Failure::kNotQueried;
    if (!t.Read(block.data(), static_cast<std::uint32_t>(block.size()), &got))
      return received > ceiling ? Failure::kTooLarge : Failure::kBrokenOff;
    if (got == 0) break;
    received += got;
    // A server that sends no length is held to the same bound as one that does.
    if (received > ceiling) return Failure::kTooLarge;
    if (sink) {
      if (!sink(block.data(), got)) return Failure::kUnwritable;
    } else {
      body->append(block.data(), got);
    }
    if (stop && stop()) return Failure::kStopped;
  }
  // A negative length means none was declared, and the end of the stream is then taken as the end
  // of the file. With 1000 declared, 600 received is a broken transfer.
  if (length >= 0 && static_cast<std::int64_t>(received) < length) return Failure::kBrokenOff;
  return Failure::kNone;
}

// An error page counts against its mirror only once another mirror has
// served the file: when none has it (a root not yet published, a version
// without a list) no mirror is to blame.
Room::Small Room::FetchFirst(const std::vector<std::string>& addresses, std::size_t ceiling,
                             const std::function<bool(const std::string&)>& accept, const StopCheck& stop,
                             const Sink& sink) {
  Small out;
  Lease lease(*this);
  platform::HttpTransport& t = lease.transport();
  // Stands when the address list is empty; `absent` stays false then too, as no mirror has
  // answered.
  out.failure = Failure::kNoSession;
  bool every_error_page = !addresses.empty();
  std::vector<std::string> error_pages;
  for (const std::string& address : addresses) {
    out.failure = FetchOne(t, address, ceiling, stop, sink, &out.body);
    if (out.failure == Failure::kNone && accept && !accept(out.body)) out.failure = Failure::kRefused;
    // A body read short or past its ceiling leaves its connection mid-answer.
    if (out.failure == Failure::kNone || out.failure == Failure::kErrorPage) t.Close();
    else t.Drop();
    // Both come from the caller's side, so no mirror is charged and no other is tried. `body` may
    // still hold part of the file.
    if (out.failure == Failure::kStopped || out.failure == Failure::kUnwritable) return out;
    if (out.failure == Failure::kNone) {
      for (const std::string& page : error_pages) mirrors_.Failed(page);
      out.served_by = address;
      return out;
    }
    if (out.failure == Failure::kErrorPage) error_pages.push_back(address);
    else mirrors_.Failed(address);
    every_error_page = every_error_page && out.failure == Failure::kErrorPage;
    std::string text = FailureText(out.failure);
    if (out.failure == Failure::kTooLarge) text = "larger than " + std::to_string(ceiling) + " bytes";
    out.why += (out.why.empty() ? "" : "; ") + address + ": " + text;
    out.failed.push_back(address);
    out.body.clear();
  }
  out.absent = every_error_page;
  return out;
}

Room::Small Room::FetchSmall(const std::string& address, std::size_t ceiling,
                             const std::function<bool(const std::string&)>& accept, const StopCheck& stop,
                             const Sink& sink) {
  return FetchFirst(mirrors_.Candidates(address), ceiling, accept, stop, sink);
}

}  // namespace delivery
