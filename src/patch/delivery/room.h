// The delivery room: every byte the launcher fetches comes through here.
// It owns the transfer slots (a connection and a buffer each, one pool for
// the run), the mirrors and what a failure does to them, the ceilings of
// what may arrive, the limits a transfer is held to (the platform options),
// the pace (the download speed limit) and the ledger the status panel reads.
//
// Its verbs: a bounded small file (lists, manifests, notices, records,
// roots, chunk indexes), whole into memory from the first mirror that
// serves it right; a lease of a slot, for the engine's resumable archive
// transfers and the chunk builder's ranges, which walk Candidates() and
// report each mirror's outcome; and one fan-out of jobs over the slots.
// Nothing here calls back into the engine or the flow: what a caller must
// do between blocks (wait while held, see a stop) it passes in as `stop`.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "patch/delivery/fetch_failure.h"
#include "patch/delivery/ledger.h"
#include "patch/delivery/mirrors.h"
#include "patch/delivery/pace.h"
#include "platform/http_transport.h"

namespace delivery {

using StopCheck = std::function<bool()>;

class Room {
 public:
  // Transfers at once; the pool holds twice as many slots, so that a fetch
  // beside the transfers (the chunk indexes planned while archives arrive)
  // always finds one.
  static constexpr int kMaxSlots = 4;
  static constexpr int kPoolSlots = 2 * kMaxSlots;
  static constexpr std::uint32_t kBufferSize = 100000;

  Room() = default;
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;

  // Before the first transfer: agent, time-outs, minimum rate.
  void SetOptions(const platform::HttpOptions& options);
  const platform::HttpOptions& options() const { return options_; }
  // How many transfers may run at once (1 to 4).
  void SetSlots(int slots);
  int slots() const { return slots_; }

  Mirrors& mirrors() { return mirrors_; }
  Pace& pace() { return pace_; }
  Ledger& ledger() { return ledger_; }

  // A slot held by the calling thread for as long as the lease lives. A
  // thread that holds one already gets the same slot again, so a verb may
  // lease inside a caller's lease. Every lease takes the lowest free slot;
  // a `transfer` (an archive's) only one of the first kMaxSlots, so that
  // the transfers keep their few connections and the other slots stay
  // free for what is fetched beside them.
  class Lease {
   public:
    explicit Lease(Room& room, bool transfer = false);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    platform::HttpTransport& transport();
    char* buffer();
    int index() const { return index_; }

   private:
    Room& room_;
    int index_;
    bool outer_;
  };

  // The slot the calling thread holds, else `fallback` (a caller on one
  // thread that took no lease, as a test of the engine alone is).
  int HeldSlot(int fallback) const;
  platform::HttpTransport& TransportOf(int slot);
  char* BufferOf(int slot);

  // job(k) for every k below `count`, on up to slots() threads at once,
  // each holding its lease for all its jobs; no new job is taken once
  // `stop` says so. How many jobs were taken.
  std::size_t ForEach(std::size_t count, const std::function<void(std::size_t)>& job, const StopCheck& stop);

  // Takes a small file's bytes as they arrive instead of keeping them: a
  // call with no bytes (null, 0) starts the body again (another mirror).
  // False: the caller cannot take them (its disk is full); no other mirror
  // is asked, since none is to blame.
  using Sink = std::function<bool(const char* data, std::size_t size)>;

  struct Small {
    Failure failure = Failure::kNone;  // of the last mirror asked
    std::string body;
    std::string why;        // every mirror's failure, for the log
    std::vector<std::string> failed;  // the addresses that failed, in order
    std::string served_by;  // the address that served it
    // Every mirror answered with an error page: none of them has the file.
    bool absent = false;
  };
  // Whole into memory, never more than `ceiling` bytes, from the first of
  // `address`'s candidates that serves a body `accept` takes (none: any).
  // With a `sink` the body goes there and `accept` is given "".
  Small FetchSmall(const std::string& address, std::size_t ceiling, const std::function<bool(const std::string&)>& accept,
                   const StopCheck& stop, const Sink& sink = {});
  // The same over addresses the caller ordered (Mirrors::Order).
  Small FetchFirst(const std::vector<std::string>& addresses, std::size_t ceiling,
                   const std::function<bool(const std::string&)>& accept, const StopCheck& stop,
                   const Sink& sink = {});

 private:
  struct Slot {
    std::unique_ptr<platform::HttpTransport> transport;
    std::vector<char> buffer;
    bool busy = false;
  };
  int Acquire(int below);
  void Release(int index);
  Failure FetchOne(platform::HttpTransport& t, const std::string& url, std::size_t ceiling, const StopCheck& stop,
                   const Sink& sink, std::string* body);

  platform::HttpOptions options_;
  int slots_ = 1;
  Mirrors mirrors_;
  Pace pace_;
  Ledger ledger_;
  std::mutex pool_mutex_;
  std::condition_variable pool_freed_;
  Slot pool_[kPoolSlots];
};

// The address a request really goes to: one without a scheme is taken as http.
bool RequestUrl(const std::string& address, std::string* url);

}  // namespace delivery
