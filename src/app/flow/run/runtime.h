// The launcher's flow wired to the real settings store, patch engine and
// version query: what run.exe and tolmark-launch create with their view and
// system.
#pragma once

#include "app/flow/patch/engine_port.h"
#include "app/flow/patch/record_client.h"
#include "app/flow/run/run_controller.h"
#include "app/flow/startup/settings_store_config.h"

namespace flow {

class LauncherRuntime {
 public:
  LauncherRuntime(LauncherView& view, LauncherSystem& system)
      : record_(deployment::kSigningPublicKey), launcher_(view, system, config_, engine_) {
    engine_.Bind(launcher_.context());
    if (record_.Enabled()) launcher_.context().record = &record_;
  }
  LauncherRuntime(const LauncherRuntime&) = delete;
  LauncherRuntime& operator=(const LauncherRuntime&) = delete;

  Launcher& launcher() { return launcher_; }

 private:
  // Declared before the launcher, so the launcher (and its worker) ends first.
  SettingsStoreConfig config_;
  EnginePort engine_;
  RecordClient record_;
  Launcher launcher_;
};

}  // namespace flow
