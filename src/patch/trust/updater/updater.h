// The updater: the signed newest-version record fetched from the patch
// server and held to what this client trusted before (see patch/trust/).
// It returns the record it trusted and the root it reached, which the
// caller hands to the patch engine; it keeps no transport of its own (its
// fetches go through the host's delivery room). The root of trust
// is walked first: the stored chain ("Online\trust.root") from the built-in
// root, then every newer "<file-list base>/root/N"; then the record
// ("<file-list base>/latest") is checked under the reached root's timestamp
// keys and the state it leaves kept in "Online\trust.dat".
#pragma once

#include <memory>
#include <string>

#include "patch/trust/record.h"
#include "patch/trust/record_state.h"
#include "patch/trust/root.h"
#include "patch/trust/root_chain.h"
#include "patch/trust/updater/updater_host.h"

namespace trust {

class Updater {
 public:
  // The publisher's key (64 hexadecimal digits) signs the record; an empty
  // key turns the record off. A malformed one refuses every record.
  explicit Updater(const std::string& public_key_hex);

  bool Enabled() const { return enabled_; }
  // The record trusted this run and the root it was checked under; false
  // while none is.
  bool Trusted(Record* record, Root* root) const;
  // After each version query: 1 with `latest`, `oldest` and the query's
  // version list made the signed ones; 0 refused (the reason logged). The
  // record is fetched and checked once a run, then applied again.
  int EstablishNewest(UpdaterHost& host, std::int32_t& latest, std::int32_t& oldest);
  // The delete list's or the notes' address under `notice_base`, named for
  // the trusted newest version.
  std::string NoticeAddress(const std::string& notice_base, const std::string& name);
  // When no version server answers: the mirrors of the last record trusted
  // stand in for it (1 with the query's record filled from theirs).
  int StandInForServer(UpdaterHost& host, std::int32_t& latest, std::int32_t& oldest);
  // After a refusal: 1 when the installed client is exactly the newest
  // version verified and installed before (updater_offline.cpp).
  int MayPlayUnverified(UpdaterHost& host, std::string* why);
  // Why the last refusal came: the clock far off, or a full drive.
  bool ClockSuspect() const { return clock_suspect_; }
  bool DiskFull() const { return disk_full_; }
  // The client now holds `version` under the record trusted this run.
  void NoteInstalled(UpdaterHost& host, std::int32_t version);

 private:
  int Establish(UpdaterHost& host, std::string* why);
  int EstablishOnce(UpdaterHost& host);
  int TryBase(UpdaterHost& host, const std::string& base, std::string* why);
  trust::FetchResult Fetch(UpdaterHost& host, const std::string& url, std::size_t ceiling, std::string* text,
                           std::string* why);
  trust::RootFetch RootsAt(UpdaterHost& host, const std::string& base);
  int ReachRoot(UpdaterHost& host, const std::string& base, trust::RootChain* chain, std::string* why);
  int Accept(UpdaterHost& host, const trust::RootChain& chain, const std::string& text, std::string* why);
  void Apply(UpdaterHost& host, std::int32_t& latest, std::int32_t& oldest);
  // After a stored file of `bytes` could not be written: notes whether the
  // drive is full, and says why in `why`.
  void NoteUnstored(UpdaterHost& host, const char* what, const char* file, std::size_t bytes, std::string* why);

  bool enabled_ = false;
  bool keys_valid_ = false;
  trust::Root built_in_;
  bool trusted_ = false;
  // Set when the stored root or state could not be trusted: the installed
  // client is then not vouched for either.
  bool stored_trust_broken_ = false;
  // The stored chain led from the built-in root to a root this run.
  bool chain_walked_ = false;
  bool clock_suspect_ = false;
  bool disk_full_ = false;
  trust::Record record_;
  trust::Root root_;  // the root reached when record_ was taken
  trust::State state_;  // as stored when the record was taken
};

}  // namespace trust
