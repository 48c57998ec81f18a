#include "app/flow/run/run_controller.h"

#include <chrono>

#include "app/flow/patch/patch_worker.h"
#include "app/flow/startup/startup_sequence.h"
#include "config/run_text.h"
#include "platform/message_box.h"

namespace flow {

Launcher::Launcher(LauncherView& view, LauncherSystem& system, LauncherConfig& config, PatchEnginePort& engine)
    : ctx_(view, system, config, engine) {}

Launcher::~Launcher() { Cleanup(); }

void Launcher::Start() {
  RunStartupSequence(ctx_, [this] { StartWorker(); });
}

void Launcher::StartWorker() {
  if (worker_.joinable()) return;  // one worker per run
  ctx_.flags.worker_running.store(true);
  worker_ = std::thread([this] { WorkerMain(); });
}

void Launcher::WorkerMain() {
  RunPatchWorker(ctx_);
  {
    std::lock_guard<std::mutex> lock(worker_mutex_);
    worker_done_ = true;
  }
  worker_ended_.notify_all();
}

void Launcher::LeaveNoticeMode() {
  ctx_.view.EnableControl(kConfirmButton, false);
  ctx_.view.HideNoticePage();
  ctx_.view.ShowControl(kPartnerButton, true);
  ctx_.view.ShowControl(kNoticeList, true);
}

void Launcher::ConfirmNotice() {
  LeaveNoticeMode();
  StartWorker();
}

// One worker per run: a worker that has ended has also closed the window,
// so only a run that never started one (notice mode) can repair.
bool Launcher::CanStartRepair() const {
  return !worker_.joinable() && !ctx_.flags.worker_running.load() && !ctx_.flags.exit_permitted.load();
}

bool Launcher::StartRepair() {
  if (!CanStartRepair()) return false;
  ctx_.repair_requested = true;
  LeaveNoticeMode();
  StartWorker();
  return true;
}

void Launcher::PressExit() {
  bool running = ctx_.flags.worker_running.load();
  // The worker and its transfers make no progress while the question is open.
  if (running) ctx_.gate.Hold();
  // Yes sets the stop before any box that waited for the question may
  // appear, so none of them does.
  auto settle = [this, running](int answer) {
    if (answer != platform::kIdYes || !running) return;
    ctx_.system.Sleep(10);
    ctx_.flags.stop_requested.store(true);
  };
  int answer = ctx_.boxes.AskIfFree(GetRunText(running ? 11 : 29), kCaptionStartup,
                                    platform::kMbIconQuestion | platform::kMbYesNo | kMbTopMost, settle);
  if (answer != platform::kIdYes) {
    ctx_.gate.Release();
    return;
  }
  if (!running) {
    ctx_.SetOutcome(Outcome::kClosedByUser);
    ctx_.Close();
    return;
  }
  ctx_.gate.Release();
  // The worker requests the close itself once it has noticed the stop.
  WaitForWorkerEnd(kStopWaitMilliseconds);
  ctx_.flags.worker_running.store(false);
}

void Launcher::PressRun() {
  bool started = ctx_.system.StartGameClient(
      ctx_.service, {ctx_.install_folder, ctx_.command_line_copy, ctx_.AdminOptionsActive()});
  ctx_.SetOutcome(started ? Outcome::kClientStarted : Outcome::kClientNotStarted);
  ctx_.Close();
}

long Launcher::OnCloseMessage(unsigned long wparam) {
  if (wparam != kCloseMessageParam) return 0;
  ctx_.SetOutcome(Outcome::kClosedByUser);
  ctx_.Close();
  return 0;
}

bool Launcher::OnClose(const std::function<void()>& while_waiting) {
  if (!ctx_.flags.exit_permitted.load()) return false;
  Cleanup(while_waiting);
  return true;
}

bool Launcher::WaitForWorkerEnd(unsigned milliseconds) {
  std::unique_lock<std::mutex> lock(worker_mutex_);
  return worker_ended_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return worker_done_; });
}

// A close may come while the worker still runs (another program's close
// message, or a worker slower than the exit button's wait). The worker uses
// the settings and the lists, so they are freed only after it has ended:
// it is asked to stop and waited for.
void Launcher::JoinWorker(const std::function<void()>& while_waiting) {
  if (!worker_.joinable()) return;
  ctx_.flags.stop_requested.store(true);
  ctx_.gate.Release();
  while (!WaitForWorkerEnd(20)) {
    if (while_waiting) while_waiting();
  }
  worker_.join();
}

void Launcher::Cleanup(const std::function<void()>& while_waiting) {
  if (cleaned_up_) return;
  JoinWorker(while_waiting);
  ctx_.flags.worker_running.store(false);
  ctx_.config.DestroyStore();
  ctx_.engine.ReleaseLists();
  cleaned_up_ = true;
}

}  // namespace flow
