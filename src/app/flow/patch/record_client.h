// The flow's record port over the updater (patch/trust/updater/): the run's
// state is the updater's host, and what the updater trusts is what the
// engine is handed (EnginePort::SetContext).
#pragma once

#include <cstdint>
#include <string>

#include "app/flow/ports/record_port.h"
#include "patch/trust/updater/updater.h"

namespace flow {

class RecordClient : public RecordPort {
 public:
  explicit RecordClient(const std::string& public_key_hex) : updater_(public_key_hex) {}

  bool Enabled() const { return updater_.Enabled(); }
  int EstablishNewest(LauncherContext& ctx, std::int32_t& latest, std::int32_t& oldest) override;
  int MayPlayUnverified(LauncherContext& ctx, std::string* why) override;
  bool ClockSuspect() const override { return updater_.ClockSuspect(); }
  bool DiskFull() const override { return updater_.DiskFull(); }
  void NoteInstalled(LauncherContext& ctx, std::int32_t version) override;
  bool Trusted(trust::Record* record, trust::Root* root) const override { return updater_.Trusted(record, root); }
  std::string NoticeAddress(const std::string& notice_base, const std::string& name) override {
    return updater_.NoticeAddress(notice_base, name);
  }
  int StandInForServer(LauncherContext& ctx, std::int32_t& latest, std::int32_t& oldest) override;

 private:
  trust::Updater updater_;
};

}  // namespace flow
