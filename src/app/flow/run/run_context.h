// The launcher's run-time state, shared by the startup sequence on the
// window thread and the patch worker. The flags are atomics because both
// threads touch them; the other values are written by one side at a time
// (the startup before the worker starts, the worker while it runs).
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "app/flow/ports/patch_engine_port.h"
#include "app/flow/ports/record_port.h"
#include "app/flow/ports/settings_port.h"
#include "app/flow/ports/system_port.h"
#include "app/flow/ports/view_port.h"
#include "app/flow/run/message_lane.h"
#include "app/flow/run/worker_gate.h"
#include "app/selected_service.h"
#include "deployment.h"
#include "patch/delivery/room.h"

namespace flow {

// How the run ended, for front ends that report it (tolmark-launch's exit status).
enum class Outcome : int {
  kRunning = 0,
  kClientStarted,
  kStartupFailed,
  kVersionQueryFailed,
  kPatchFailed,
  kStopped,
  kOldVersion,
  kClosedByUser,
  kClientNotStarted,  // the run ended where the client starts, but it could not be started
  kRecordRefused,     // the signed newest-version record could not be trusted
  kLauncherRestarted,  // the patch replaced the launcher; the new one was started to go on
};

// Message box captions and flags used by the flow.
inline constexpr char kCaptionStartup[] = "Tolmark(Brelinvar)";
inline constexpr char kCaptionPatch[] = "Tolmark(Brelinvar) Patch";
inline constexpr char kCaptionPatchStep[] = "Tolmark(Brelinvar) Launcher Patch";
inline constexpr char kCaptionOption[] = "Tolmark";
inline constexpr unsigned kMbTopMost = 0x00040000;

// The admin option check's result when options are active.
inline constexpr int kAdminOptionsActive = 183;

struct LauncherFlags {
  std::atomic<bool> exit_permitted{false};
  std::atomic<bool> stop_requested{false};
  std::atomic<bool> worker_running{false};
};

class LauncherContext {
 public:
  LauncherContext(LauncherView& view, LauncherSystem& system, LauncherConfig& config, PatchEnginePort& engine)
      : view(view), system(system), config(config), engine(engine) {}
  LauncherContext(const LauncherContext&) = delete;
  LauncherContext& operator=(const LauncherContext&) = delete;

  LauncherView& view;
  LauncherSystem& system;
  LauncherConfig& config;
  PatchEnginePort& engine;
  // The signed newest-version record; none in a launcher without the
  // publisher's key, which works from the version server's answer alone.
  RecordPort* record = nullptr;

  LauncherFlags flags;
  WorkerGate gate;
  // Every fetch of the run: the engine's, the record client's. Its pace is
  // the download speed limit, which the player may change while it runs.
  delivery::Room delivery;
  // Every box of the run, the engine's included, goes through here.
  MessageLane boxes{view, gate, flags.stop_requested};

  SelectedService service;
  std::int32_t current_local_version = 0;
  int admin_options_result = 0;
  std::string working_folder;
  std::string install_folder;    // working folder and a backslash
  std::string temporary_folder;  // install folder, "Temporary ZeruVoroz" and a backslash
  std::string command_line_copy;
  // A repair run instead of a patch: asked for ("/repair", --repair, the
  // window's menu) or chosen because the local version cannot be believed.
  bool repair_requested = false;
  bool local_version_unknown = false;  // "Online\vsn.dat" could not be read
  // Patch archives fetched at once (1 to 4); 1 keeps them one after another.
  int transfer_slots = deployment::kParallelTransfers;
  // The download speed limit given for this run alone (tolmark-launch
  // --limit-rate), before the client folder's and the deployment's.
  std::optional<std::uint64_t> limit_override;

  // Sleep 0 ms; while the exit question is open the worker waits here.
  void YieldStep() {
    gate.Pass();
    system.Sleep(0);
  }
  bool StopRequested() const { return flags.stop_requested.load(); }

  // One block written by the engine: shown with the time of the system's
  // clock, the clock the download step took its start from. Between two
  // blocks is where the exit question holds a transfer (never inside a
  // network call).
  void ReportFileProgress(const std::string& name, std::int64_t done, std::int64_t total) {
    view.ShowFileProgress(name, done, total, system.TickCount());
    gate.Pass();
  }
  // The delivery ledger's figures after a block of any transfer. Parallel
  // transfers report from their own threads; each view keeps its figures
  // under a lock of its own, and nothing is locked here while the view
  // paints (which may need the window thread).
  void ReportDelivery(const delivery::Snapshot& progress) {
    view.ShowDelivery(progress, system.TickCount());
    gate.Pass();
  }
  bool AdminOptionsActive() const { return admin_options_result == kAdminOptionsActive; }

  // Ends the run: the next close request really closes the window.
  void Close() {
    flags.exit_permitted.store(true);
    view.RequestClose();
  }
  // The first reason recorded is the one the run ended with.
  void SetOutcome(Outcome outcome) {
    Outcome expected = Outcome::kRunning;
    outcome_.compare_exchange_strong(expected, outcome);
  }
  Outcome outcome() const { return outcome_.load(); }

  int Message(const std::string& text, const std::string& caption, unsigned flags_value) {
    return boxes.Show(text, caption, flags_value);
  }

 private:
  std::atomic<Outcome> outcome_{Outcome::kRunning};
};

}  // namespace flow
