#include "app/flow/patch/record_client.h"

#include "app/flow/run/run_context.h"

namespace flow {
namespace {

// The run's state as the updater sees it, for the length of one call.
class RunHost : public trust::UpdaterHost {
 public:
  explicit RunHost(LauncherContext& ctx) : ctx_(ctx) {}

  std::string InstallFolder() const override { return ctx_.install_folder; }
  delivery::Room& Delivery() override { return ctx_.delivery; }
  bool StopRequested() const override { return ctx_.StopRequested(); }
  void LogDiagnostic(const std::string& text) override { ctx_.view.LogDiagnostic(text); }
  std::int32_t InstalledVersion() const override { return ctx_.current_local_version; }
  bool InstalledVersionKnown() const override { return !ctx_.local_version_unknown; }

 private:
  LauncherContext& ctx_;
};

}  // namespace

int RecordClient::EstablishNewest(LauncherContext& ctx, std::int32_t& latest, std::int32_t& oldest) {
  RunHost host(ctx);
  return updater_.EstablishNewest(host, latest, oldest);
}

int RecordClient::MayPlayUnverified(LauncherContext& ctx, std::string* why) {
  RunHost host(ctx);
  return updater_.MayPlayUnverified(host, why);
}

void RecordClient::NoteInstalled(LauncherContext& ctx, std::int32_t version) {
  RunHost host(ctx);
  updater_.NoteInstalled(host, version);
}

int RecordClient::StandInForServer(LauncherContext& ctx, std::int32_t& latest, std::int32_t& oldest) {
  RunHost host(ctx);
  return updater_.StandInForServer(host, latest, oldest);
}

}  // namespace flow
