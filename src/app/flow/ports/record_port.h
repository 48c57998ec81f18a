// The signed newest-version record as the flow uses it. The version
// server's answer is a hint: a launcher with the publisher's key patches to
// the newest version the record names and refuses to act on a record that
// is not signed, older than one it trusted, below the installed client or
// expired. record_client.cpp implements it over the updater
// (patch/trust/updater/); tests give their own answers. A launcher without
// a key has none (the flow then works from the version server's answer
// alone).
#pragma once

#include <cstdint>
#include <string>

#include "patch/trust/record.h"
#include "patch/trust/root.h"

namespace flow {

class LauncherContext;

class RecordPort {
 public:
  virtual ~RecordPort() = default;

  // After each version query: 1 with `latest` the signed newest version,
  // `oldest` the oldest version the signed versions can patch (the server's
  // when it is not above them) and the query's version list made the signed
  // one; 0 refused (the reason logged, nothing shown). The record is
  // fetched and checked once a run; later calls apply the same record again.
  virtual int EstablishNewest(LauncherContext& ctx, std::int32_t& latest, std::int32_t& oldest) = 0;

  // After a refusal: 1 when the installed client is exactly the newest
  // version this launcher verified and installed before, and nothing of
  // the stored trust was found tampered with, so the player may play it
  // although no update could be checked (`why` says why not, for the log).
  virtual int MayPlayUnverified(LauncherContext& ctx, std::string* why) {
    (void)ctx;
    *why = "nothing verified is installed";
    return 0;
  }
  // True when the last refusal was about time and the computer's clock lay
  // far outside the record's validity.
  virtual bool ClockSuspect() const { return false; }
  // True when the last refusal was this launcher's own: what it trusted
  // could not be stored because the drive of the client is full.
  virtual bool DiskFull() const { return false; }

  // The client now holds `version`, installed or found current under the
  // record trusted this run.
  virtual void NoteInstalled(LauncherContext& ctx, std::int32_t version) { (void)ctx, (void)version; }

  // The record trusted this run and the root it was checked under, for the
  // patch engine to bind the manifests to; false while none is.
  virtual bool Trusted(trust::Record* record, trust::Root* root) const {
    (void)record, (void)root;
    return false;
  }

  // Where the delete list ("delete") or the notes ("readme") of the trusted
  // newest version lie under `notice_base`: names that never change meaning.
  virtual std::string NoticeAddress(const std::string& notice_base, const std::string& name) = 0;

  // When no version server answers: the mirrors of the last record trusted
  // stand in for it. 1 with the query's record filled from a record taken
  // there (its versions, the first mirror's bases) and `latest`/`oldest`
  // set; 0 when there is nothing to ask or nothing could be taken.
  virtual int StandInForServer(LauncherContext& ctx, std::int32_t& latest, std::int32_t& oldest) {
    (void)ctx, (void)latest, (void)oldest;
    return 0;
  }
};

}  // namespace flow
