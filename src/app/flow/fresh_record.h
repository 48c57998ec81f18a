// The signed newest-version record fetched from the patch server and held
// to what this client trusted before (see patch/trust/). The root of trust
// is walked first: the stored chain ("Online\trust.root") from the built-in
// root, then every newer "<file-list base>/root/N"; then the record
// ("<file-list base>/latest") is checked under the reached root's timestamp
// keys and the state it leaves kept in "Online\trust.dat".
#pragma once

#include <memory>
#include <string>

#include "app/flow/record_port.h"
#include "patch/trust/record.h"
#include "patch/trust/record_state.h"
#include "patch/trust/root.h"
#include "patch/trust/root_chain.h"

namespace flow {

class FreshRecord : public RecordPort {
 public:
  // The publisher's key (64 hexadecimal digits) signs the record; an empty
  // key turns the record off. A malformed one refuses every record.
  explicit FreshRecord(const std::string& public_key_hex);

  bool Enabled() const { return enabled_; }
  int EstablishNewest(LauncherContext& ctx, std::int32_t& latest, std::int32_t& oldest) override;
  std::string NoticeAddress(const std::string& notice_base, const std::string& name) override;
  int StandInForServer(LauncherContext& ctx, std::int32_t& latest, std::int32_t& oldest) override;
  int MayPlayUnverified(LauncherContext& ctx, std::string* why) override;
  bool ClockSuspect() const override { return clock_suspect_; }
  bool DiskFull() const override { return disk_full_; }
  void NoteInstalled(LauncherContext& ctx, std::int32_t version) override;

 private:
  int Establish(LauncherContext& ctx, std::string* why);
  int EstablishOnce(LauncherContext& ctx);
  int TryBase(LauncherContext& ctx, const std::string& base, std::string* why);
  trust::FetchResult Fetch(LauncherContext& ctx, const std::string& url, std::size_t ceiling, std::string* text,
                           std::string* why);
  trust::RootFetch RootsAt(LauncherContext& ctx, const std::string& base);
  int ReachRoot(LauncherContext& ctx, const std::string& base, trust::RootChain* chain, std::string* why);
  int Accept(LauncherContext& ctx, const trust::RootChain& chain, const std::string& text, std::string* why);
  void Apply(LauncherContext& ctx, std::int32_t& latest, std::int32_t& oldest);
  // After a stored file of `bytes` could not be written: notes whether the
  // drive is full, and says why in `why`.
  void NoteUnstored(LauncherContext& ctx, const char* what, const char* file, std::size_t bytes, std::string* why);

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
  trust::State state_;  // as stored when the record was taken
};

}  // namespace flow
